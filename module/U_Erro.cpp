/*
 * Presents an exception to the user, either in a small frameless dialog or through a report.
 * Translate is the way in, called by the exception hook that DBSync installs: a text containing
 * CTB_ONLINE leads to the report window, any other is looked up on the server and shown modally.
 * Both paths query the module's database. The raw text is stored before the lookup, because a
 * failed lookup appends to it, and the copy command later reads it together with what the memo
 * shows.
 */
#include "module/U_Erro.h"

#include <QPainter>
#include <QScreen>

#include "frame/U_Datamodule_Library.h"
#include "platform/db/Query.h"
#include "platform/scope/ScopeExit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "reports/U_ProcessarContabilizacaoInconsistencia.h"

using namespace platform::ui;

// Set by the load sequence in kravo_integracao.cpp, and set back to null there just before the
// window is destroyed.
TF_Erro* F_Erro = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

// A white card with a soft blue band at the left, framed in navy.
QPixmap cardBackground(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 140, size.height()), QColor(225, 232, 245));
    painter.setPen(QPen(kNavy, 2));
    // A 2-pixel pen is centred on the rectangle's edge, so the inset of 1 keeps the whole frame
    // inside the picture: at width 479 the right edge lies at 478 and the stroke covers 477 to
    // 479.
    painter.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    return picture;
}

// A red warning disc with a white exclamation mark.
QPixmap errorIcon(QSize size) {
    QPixmap picture(size);
    // A new pixmap's content is undefined; the transparent fill lets the card show around the
    // disc.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin leaves room for the outline: 53 by 57 gives a disc of 49, starting at x 2 and y
    // 4.
    const int side = std::min(size.width(), size.height()) - 4;
    const QRectF disc((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    painter.setBrush(QColor(200, 30, 30));
    painter.setPen(QPen(QColor(120, 0, 0), 2));
    painter.drawEllipse(disc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF centre = disc.center();
    // For the disc of 49 the bar runs from 9 to about 31 below its top, and the dot, centred at 38
    // with radius 4, starts at 34, which leaves a gap between them.
    painter.drawRoundedRect(QRectF(centre.x() - 3.5, disc.top() + 9, 7, side * 0.45), 3, 3);
    painter.drawEllipse(QPointF(centre.x(), disc.bottom() - 11), 4, 4);
    return picture;
}

// Runs the statements as one anonymous block. Nothing is put between the parts, so the text must
// begin with a space and end with a semicolon, or it would merge with BEGIN or END.
void runBlock(const std::string& statements) {
    platform::db::Query q;
    q.sql().add("BEGIN" + statements + "END;");
    q.execSql();
}

// Clears what grava_inconsistencia recorded, once the user has seen it.
void clearInconsistencies() {
    runBlock(
        "  KRAVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
        "  DELETE KRAVO_FIS.INCONSISTENCIA_CONTABILIZACAO;");
}

}  // namespace

TF_Erro::TF_Erro() {
    setObjectName("F_Erro");
    setWindowTitle("Mensagem");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    // Comes after setFixedSize, as rect() must have the final size. On an available area of 1920
    // by 1040 the centre (959, 519) less (239, 103) places the window at (720, 416).
    if (const QScreen* currentScreen = screen())
        move(currentScreen->availableGeometry().center() - rect().center());

    // Created first because later siblings are stacked above earlier ones; made last, the card
    // would cover the button, the icon and the text.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(cardBackground(Image1->size()));

    SpeedButton1 = new SpeedButton(this, "SpeedButton1", "&OK");
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFont(QFont("MS Sans Serif", 8, QFont::Bold));
    QPalette buttonPalette = SpeedButton1->palette();
    buttonPalette.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(buttonPalette);
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };

    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(errorIcon(Image2->size()));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    // Lines break between words, never inside an identifier such as KRAVO_MAT.PKG_INTEGRACAO_LOG.
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(QFont("MS Sans Serif", 8));
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, kNavy);
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);

    PopupMenu1 = new PopupMenu(this, "PopupMenu1");
    Copiarinformaestcnicas1 = &PopupMenu1->addItem("Copiarinformaestcnicas1", "Copiar informações técnicas");
    Copiarinformaestcnicas1->onClick = [this] { Copiarinformaestcnicas1Click(); };
    Fechar1 = &PopupMenu1->addItem("Fechar1", "Fechar", QKeySequence(Qt::Key_Return));
    Fechar1->onClick = [this] { SpeedButton1Click(); };
    addActions(PopupMenu1->actions());  // Enter closes the dialog wherever the focus is
    // Replaces the text box's own context menu with PopupMenu1. The signal gives a position within
    // the memo, hence the conversion to screen coordinates.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    // Texts stand in the order of the language numbers: 1 Portuguese, 2 Spanish, 3 English.
    const std::pair<const char*, platform::ui::TranslationComponent::Texts> captions[] = {
        {"F_Erro", {"Mensagem", "Mensaje", "Message"}},
        {"SpeedButton1", {"&OK", "&OK", "&OK"}},
        {"Copiarinformaestcnicas1",
         {"Copiar informações técnicas", "Copiar información técnica", "Copy technical information"}},
        {"Fechar1", {"Fechar", "Cerrar", "Close"}},
    };
    for (const auto& [name, texts] : captions)
        siLang_F_Erro.setCaption(name, texts);
    // Null when the load sequence creates this window before the data module; DBSync then does the
    // binding.
    if (DataModule_Library)
        siLang_F_Erro.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_Erro::Translate(const std::exception& E) {
    const std::string message = E.what();
    // Matches the marker anywhere in the text, in exactly this case. This path leaves the memo and
    // the stored technical message as they were.
    if (message.find("CTB_ONLINE") != std::string::npos) {
        showAccountingInconsistencies();
        return;
    }
    sMensagemTecnica = message;
    Memo1->setPlainText(QString::fromStdString(translatedMessage(message)));
    showModal();
}

// Catches its own failures, so that an error during the lookup cannot keep the original one from
// being shown. An empty answer from the server also falls back to the raw text.
std::string TF_Erro::translatedMessage(const std::string& message) {
    try {
        platform::db::Query q;
        q.sql().add("select kravo.pkg_erro.mensagem_erro(:1) mensagem from dual");
        // Passed as a parameter, so quotes in an error text do not break the statement.
        q.paramByName("1").setString(message);
        q.open();
        const std::string translated = q.fieldByName("mensagem").asString();
        return translated.empty() ? message : translated;
    } catch (const std::exception& failure) {
        sMensagemTecnica +=
            "\n\nA mensagem não pôde ser traduzida pelo servidor: " + std::string(failure.what());
        return message;
    }
}

void TF_Erro::showAccountingInconsistencies() {
    // Outside the try: if recording fails, the exception leaves at once and nothing is cleared.
    // From here on, the recorded rows are removed on both ways out.
    runBlock("  KRAVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;");
    try {
        auto& reportWindow = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
        F_ProcessarContabilizacaoInconsistencia = &reportWindow;
        // The report window goes when this ends, and the global that named it with it.
        const platform::ScopeExit release{[&reportWindow] {
            F_ProcessarContabilizacaoInconsistencia = nullptr;
            Application::instance().destroyForm(&reportWindow);
        }};
        // Closing first makes open() run the query afresh, after the rows were recorded. With no
        // rows, no window appears.
        reportWindow.Q_Inconsistencia.close();
        reportWindow.Q_Inconsistencia.open();
        if (!reportWindow.Q_Inconsistencia.isEmpty())
            reportWindow.showModal();
    } catch (...) {
        // The window is already gone here, as release ran during unwinding. Should the clearing
        // throw too, its exception replaces the one being handled.
        clearInconsistencies();
        throw;
    }
    clearInconsistencies();
}

// Shared by the OK button, the Fechar item and its Enter shortcut; the modal result is what ends
// showModal in Translate.
void TF_Erro::SpeedButton1Click() {
    setModalResult(ModalResult::Ok);
}

// Copies the shown text as well as the raw one, since the two differ once the server has
// translated the message.
void TF_Erro::Copiarinformaestcnicas1Click() {
    setClipboardText("****** Mensagem Exibida ******\n" + Memo1->toPlainText().toStdString() + "\n\n" +
                     "****** Mensagem Técnica ******\n" + sMensagemTecnica + "\n");
}
