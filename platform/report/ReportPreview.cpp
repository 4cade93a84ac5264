#include "platform/report/ReportPreview.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QVBoxLayout>

#include "platform/report/Report.h"
#include "platform/ui/Application.h"

namespace platform::report {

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
    for (ui::SpeedButton* b : {B_Salvar, B_Imprimir, B_Fechar})
        toolsLayout->addWidget(b);
    toolsLayout->addStretch();
    B_Salvar->onClick = [this] { askAndSavePdf(); };
    B_Imprimir->onClick = [this] { report_.printToPrinter(); };
    B_Fechar->onClick = [this] { closeForm(); };

    view_ = new QPrintPreviewWidget(&printer_, this);
    view_->setZoomMode(QPrintPreviewWidget::FitInView);
    // The preview asks for its pages from inside Qt: errors go to the module's handler, not into Qt.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        ui::Application::instance().dispatch([&] { report_.render(*printer); });
    });
    layout->addWidget(tools);
    layout->addWidget(view_, 1);
    setWindowState(Qt::WindowMaximized);
}

void ReportPreview::onShow() {
    view_->updatePreview();
    view_->fitInView();
}

int ReportPreview::pageCount() const {
    return view_->pageCount();
}

void ReportPreview::savePdf(const QString& path) {
    report_.saveToPdf(path);
}

void ReportPreview::askAndSavePdf() {
    const QString path =
        QFileDialog::getSaveFileName(this, "Salvar como PDF", report_.title + ".pdf", "Arquivos PDF (*.pdf)");
    if (!path.isEmpty())
        savePdf(path);
}

}  // namespace platform::report
