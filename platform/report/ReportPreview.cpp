/*
 * Shows a report's pages on screen through QPrintPreviewWidget and offers moving, zooming, saving
 * as PDF and printing. The constructor builds the window, but the pages are drawn when onShow()
 * updates the preview: the widget then emits paintRequested, the report renders onto the shared
 * printer_, and previewChanged refreshes the counter and the page buttons. Saving and printing go
 * back to the report rather than to the pages on screen. Texts in three languages are registered
 * once and follow the report's dispatcher when it has one.
 */
#include "platform/report/ReportPreview.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QVBoxLayout>

#include "platform/report/Report.h"
#include "platform/ui/Application.h"

namespace platform::report {

// Keeps only a reference, so the report must outlive the window. The printer is set up here
// because Report::render() expects one that setUpPrinter() has already prepared.
ReportPreview::ReportPreview(Report& report) : report_(report), printer_(QPrinter::HighResolution) {
    setObjectName("ReportPreview");
    setWindowTitle(report.title);
    report.setUpPrinter(printer_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QWidget(this);
    auto* toolsLayout = new QHBoxLayout(tools);
    B_Salvar = new ui::SpeedButton(tools, "B_Salvar", "&Salvar PDF", "Salva o relatório em um arquivo PDF");
    B_Imprimir = new ui::SpeedButton(tools, "B_Imprimir", "&Imprimir", "Imprime o relatório");
    B_Fechar = new ui::SpeedButton(tools, "B_Fechar", "&Fechar", "Fecha a visualização");
    B_Salvar->setGlyph(QStyle::SP_DialogSaveButton);
    B_Fechar->setGlyph(QStyle::SP_DialogCloseButton);
    B_Primeira = new ui::SpeedButton(tools, "B_Primeira", "|<", "Primeira página");
    B_Anterior = new ui::SpeedButton(tools, "B_Anterior", "<", "Página anterior");
    pageCounter_ = new QLabel(tools);
    pageCounter_->setObjectName("lbPagina");
    pageCounter_->setMinimumWidth(110);
    pageCounter_->setAlignment(Qt::AlignCenter);
    B_Proxima = new ui::SpeedButton(tools, "B_Proxima", ">", "Próxima página");
    B_Ultima = new ui::SpeedButton(tools, "B_Ultima", ">|", "Última página");
    B_Reduzir = new ui::SpeedButton(tools, "B_Reduzir", "-", "Reduzir");
    B_Ampliar = new ui::SpeedButton(tools, "B_Ampliar", "+", "Ampliar");
    B_PaginaInteira =
        new ui::SpeedButton(tools, "B_PaginaInteira", "&Página inteira", "Mostra a página inteira");
    B_Largura = new ui::SpeedButton(tools, "B_Largura", "&Largura", "Ajusta a página à largura da janela");
    for (ui::SpeedButton* b : {B_Salvar, B_Imprimir, B_Fechar})
        toolsLayout->addWidget(b);
    toolsLayout->addSpacing(16);
    toolsLayout->addWidget(B_Primeira);
    toolsLayout->addWidget(B_Anterior);
    toolsLayout->addWidget(pageCounter_);
    for (ui::SpeedButton* b : {B_Proxima, B_Ultima})
        toolsLayout->addWidget(b);
    toolsLayout->addSpacing(16);
    for (ui::SpeedButton* b : {B_Reduzir, B_Ampliar, B_PaginaInteira, B_Largura})
        toolsLayout->addWidget(b);
    toolsLayout->addStretch();
    B_Salvar->onClick = [this] { askAndSavePdf(); };
    // Bypasses printer_: the report picks the default printer itself and raises NoPrinter when
    // there is none.
    B_Imprimir->onClick = [this] { report_.printToPrinter(); };
    B_Fechar->onClick = [this] { closeForm(); };

    // The widget keeps the pointer and does not own the printer. This is the printer that comes
    // back in paintRequested.
    view_ = new QPrintPreviewWidget(&printer_, this);
    view_->setZoomMode(QPrintPreviewWidget::FitInView);
    // The preview asks for its pages from inside Qt: errors go to the module's handler, not into Qt.
    ui::connectDispatched(view_, &QPrintPreviewWidget::paintRequested, this,
                          [this](QPrinter* printer) { report_.render(*printer); });
    // Moving by code emits no change of the preview: the counter follows here.
    const auto goTo = [this](int page) {
        view_->setCurrentPage(page);
        showPageState();
    };
    // Each handler holds its own copy of goTo, since the local ends with the constructor and a
    // reference to it would dangle.
    B_Primeira->onClick = [goTo] { goTo(1); };
    B_Anterior->onClick = [this, goTo] { goTo(view_->currentPage() - 1); };
    B_Proxima->onClick = [this, goTo] { goTo(view_->currentPage() + 1); };
    B_Ultima->onClick = [this, goTo] { goTo(view_->pageCount()); };
    B_Ampliar->onClick = [this] { view_->zoomIn(); };
    B_Reduzir->onClick = [this] { view_->zoomOut(); };
    B_PaginaInteira->onClick = [this] { view_->fitInView(); };
    B_Largura->onClick = [this] { view_->fitToWidth(); };
    // Covers the changes that do not pass through goTo: a rebuilt preview and scrolling to another
    // page.
    connect(view_, &QPrintPreviewWidget::previewChanged, this, [this] { showPageState(); });
    layout->addWidget(tools);
    layout->addWidget(view_, 1);
    setWindowState(Qt::WindowMaximized);
    // Comes last because the texts are assigned by button name, so the buttons must already exist.
    translateTexts();
}

void ReportPreview::translateTexts() {
    // Texts stand in the order Portuguese, Spanish, English. The letters after & must differ
    // within one language: English uses S, P, C, H and W, with "W&hole page" leaving W to
    // "&Width".
    const std::pair<const char*, ui::TranslationComponent::Texts> captions[] = {
        {"B_Salvar", {"&Salvar PDF", "&Guardar PDF", "&Save PDF"}},
        {"B_Imprimir", {"&Imprimir", "&Imprimir", "&Print"}},
        {"B_Fechar", {"&Fechar", "&Cerrar", "&Close"}},
        {"B_PaginaInteira", {"&Página inteira", "Página &entera", "W&hole page"}},
        {"B_Largura", {"&Largura", "&Ancho", "&Width"}},
    };
    for (const auto& [name, texts] : captions)
        texts_.setCaption(name, texts);
    // The arrow and sign buttons appear here but not among the captions, as their symbols are the
    // same in every language.
    const std::pair<const char*, ui::TranslationComponent::Texts> hints[] = {
        {"B_Salvar",
         {"Salva o relatório em um arquivo PDF", "Guarda el informe en un archivo PDF",
          "Saves the report as a PDF file"}},
        {"B_Imprimir", {"Imprime o relatório", "Imprime el informe", "Prints the report"}},
        {"B_Fechar", {"Fecha a visualização", "Cierra la vista previa", "Closes the preview"}},
        {"B_Primeira", {"Primeira página", "Primera página", "First page"}},
        {"B_Anterior", {"Página anterior", "Página anterior", "Previous page"}},
        {"B_Proxima", {"Próxima página", "Página siguiente", "Next page"}},
        {"B_Ultima", {"Última página", "Última página", "Last page"}},
        {"B_Reduzir", {"Reduzir", "Reducir", "Zoom out"}},
        {"B_Ampliar", {"Ampliar", "Ampliar", "Zoom in"}},
        {"B_PaginaInteira", {"Mostra a página inteira", "Muestra la página entera", "Shows the whole page"}},
        {"B_Largura",
         {"Ajusta a página à largura da janela", "Ajusta la página al ancho de la ventana",
          "Fits the page to the window's width"}},
    };
    for (const auto& [name, texts] : hints)
        texts_.setHint(name, texts);
    // These belong to no control; showPageState() and askAndSavePdf() look them up by key at each
    // use, in the language then active.
    texts_.setString("pagina", {"Página %1 de %2", "Página %1 de %2", "Page %1 of %2"});
    texts_.setString("salvarComo", {"Salvar como PDF", "Guardar como PDF", "Save as PDF"});
    texts_.setString("arquivosPdf", {"Arquivos PDF (*.pdf)", "Archivos PDF (*.pdf)", "PDF files (*.pdf)"});
    // Without a dispatcher the first text of each set, Portuguese, is applied once. Either way
    // this must follow the registrations above.
    if (report_.languages)
        texts_.bind(*report_.languages);
    else
        texts_.translate(1);
}

// Builds the pages first, then fits the page to the size the view has now that the window is
// shown.
void ReportPreview::onShow() {
    view_->updatePreview();
    view_->fitInView();
}

int ReportPreview::pageCount() const {
    return view_->pageCount();
}

int ReportPreview::currentPage() const {
    return view_->currentPage();
}

QString ReportPreview::pageCounterText() const {
    return pageCounter_->text();
}

// On page 2 of 5 all four buttons are enabled; on page 5 of 5 only the backward pair; with a
// single page, none.
void ReportPreview::showPageState() {
    const int page = view_->currentPage(), pages = view_->pageCount();
    // The first arg() fills %1 and the second %2, so every translation needs both markers, current
    // page first.
    pageCounter_->setText(QString::fromStdString(texts_.string("pagina")).arg(page).arg(pages));
    B_Primeira->setEnabled(page > 1);
    B_Anterior->setEnabled(page > 1);
    B_Proxima->setEnabled(page < pages);
    B_Ultima->setEnabled(page < pages);
}

// Asks nothing, not even before replacing an existing file; that question belongs to the dialog in
// askAndSavePdf().
void ReportPreview::savePdf(const QString& path) {
    report_.saveToPdf(path);
}

// Proposes the report's title as the file name: "Report" gives "Report.pdf".
void ReportPreview::askAndSavePdf() {
    const QString path = QFileDialog::getSaveFileName(
        this, QString::fromStdString(texts_.string("salvarComo")), report_.title + ".pdf",
        QString::fromStdString(texts_.string("arquivosPdf")));
    // A cancelled dialog returns an empty path, and nothing is written.
    if (!path.isEmpty())
        savePdf(path);
}

}  // namespace platform::report
