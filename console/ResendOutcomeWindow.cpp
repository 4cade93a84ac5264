/*
 * Shows the result of a bulk re-send as three counts and a list of the entries that failed. The
 * constructor builds empty controls and registers the texts; showOutcome then supplies the data
 * and fill writes it. fill also runs when the language changes, so it rebuilds everything from
 * resend_ and the current translation rather than from what is on screen.
 */
#include "console/ResendOutcomeWindow.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "frame/U_Datamodule_Library.h"
#include "platform/ui/Screen.h"

ResendOutcomeWindow::ResendOutcomeWindow() {
    setObjectName("F_ResultadoReenvio");
    setWindowTitle("Console de Integração - Resultado do reenvio");
    resize(760, 420);
    B_Copiar = new platform::ui::SpeedButton(toolStrip_.ToolBar1, "B_Copiar", "&Copiar",
                                             "Copia o resumo do reenvio para a área de transferência");
    toolStrip_.addSeparator("ToolButton1", 8);
    toolStrip_.add(B_Copiar);
    B_Copiar->onClick = [this] { B_CopiarClick(); };

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(8, 6, 8, 6);
    // Each call appends its label to the layout, so the order of the three calls below is the
    // order on screen.
    const auto line = [this, layout](const char* name) {
        auto* label = new QLabel(clientArea());
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet("font-weight: bold;");
        layout->addWidget(label);
        return label;
    };
    lblAceitos = line("lblAceitos");
    lblFalhas = line("lblFalhas");
    lblResolvidos = line("lblResolvidos");
    failedList = new QTreeWidget(clientArea());
    failedList->setObjectName("failedList");
    failedList->setRootIsDecorated(false);
    failedList->setFont(QFont("Verdana", 8));
    layout->addWidget(failedList, 1);
    translateCaptions();
}

void ResendOutcomeWindow::translateCaptions() {
    siLang_ResendOutcome.setCaption("F_ResultadoReenvio", {"Console de Integração - Resultado do reenvio",
                                                           "Consola de Integración - Resultado del reenvío",
                                                           "Integration Console - Outcome of the re-send"});
    siLang_ResendOutcome.setCaption("B_Copiar", {"&Copiar", "&Copiar", "&Copy"});
    siLang_ResendOutcome.setHint("B_Copiar", {"Copia o resumo do reenvio para a área de transferência",
                                              "Copia el resumen del reenvío al portapapeles",
                                              "Copies the summary of the re-send to the clipboard"});
    siLang_ResendOutcome.setCaption("B_Sair", {"&Sair", "&Salir", "E&xit"});
    siLang_ResendOutcome.setCaption("Sair1", {"&Sair", "&Salir", "E&xit"});
    siLang_ResendOutcome.setHint("B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"});
    siLang_ResendOutcome.setString("Id", {"Id", "Id", "Id"});
    siLang_ResendOutcome.setString("Erro", {"Erro", "Error", "Error"});
    // The re-send's texts go into the same component that fill reads and that B_CopiarClick hands
    // to summary, so the window and the copied text share one language.
    BulkResend::addTexts(siLang_ResendOutcome);
    // The counts and errors are composed at run time, so a new language needs them written again,
    // not just the captions replaced.
    siLang_ResendOutcome.onTranslate([this](int) { fill(); });
    if (DataModule_Library)
        siLang_ResendOutcome.bind(DataModule_Library->siLangDispatcher_Main);
}

void ResendOutcomeWindow::showOutcome(const BulkResend& resend) {
    // Keeps the address, not a copy: the BulkResend must outlive this window's use of it, since a
    // change of language and the copy button read it again later.
    resend_ = &resend;
    fill();
}

void ResendOutcomeWindow::fill() {
    // A translation can arrive before showOutcome has given any data.
    if (!resend_)
        return;
    const auto text = [this](const char* id, int count) {
        return QString::fromStdString(siLang_ResendOutcome.string(id)).arg(count);
    };
    lblAceitos->setText(text("ReenvioAceitos", resend_->accepted()));
    lblFalhas->setText(text("ReenvioFalhas", resend_->failed()));
    lblResolvidos->setText(text("ReenvioResolvidos", resend_->settledOthers()));
    // fill can run several times for one outcome; without the clear each run would add the
    // failures again.
    failedList->clear();
    failedList->setHeaderLabels({QString::fromStdString(siLang_ResendOutcome.string("Id")),
                                 QString::fromStdString(siLang_ResendOutcome.string("Erro"))});
    for (const auto& [id, outcome] : resend_->outcomes()) {
        if (outcome.accepted)
            continue;
        auto* item = new QTreeWidgetItem(failedList);
        item->setText(0, QString::number(id));
        // The cell takes the error's first line and the tooltip the whole text: for
        // "refused\ndetail" the list shows "refused".
        item->setText(1, QString::fromStdString(outcome.error).section('\n', 0, 0));
        item->setToolTip(1, QString::fromStdString(outcome.error));
    }
    failedList->header()->resizeSection(0, 90);
}

void ResendOutcomeWindow::B_CopiarClick() {
    if (resend_)
        platform::ui::setClipboardText(resend_->summary(siLang_ResendOutcome));
}
