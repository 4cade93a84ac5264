#pragma once

#include <QPrinter>

#include "platform/language/Language.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class QLabel;
class QPrintPreviewWidget;

namespace platform::report {

class Report;

// The preview of a report: maximized, zoomed to show a whole page, saving as PDF, printing, closing;
// page by page with its counter, and zoom, through the preview widget's own.
class ReportPreview : public ui::Form {
  public:
    explicit ReportPreview(Report& report);

    int pageCount() const;
    int currentPage() const;
    // "Página 2 de 5", as the counter shows it in the active language.
    QString pageCounterText() const;
    QPrintPreviewWidget* view() const { return view_; }
    // Writes the report to a PDF file, as the save button does after asking for the file.
    void savePdf(const QString& path);

    ui::SpeedButton *B_Salvar, *B_Imprimir, *B_Fechar;
    ui::SpeedButton *B_Primeira, *B_Anterior, *B_Proxima, *B_Ultima;
    ui::SpeedButton *B_Ampliar, *B_Reduzir, *B_PaginaInteira, *B_Largura;

  protected:
    void onShow() override;

  private:
    void askAndSavePdf();
    void showPageState();
    void translateTexts();

    Report& report_;
    QPrinter printer_;
    QPrintPreviewWidget* view_;
    QLabel* pageCounter_;
    ui::TranslationComponent texts_{this};
};

}  // namespace platform::report
