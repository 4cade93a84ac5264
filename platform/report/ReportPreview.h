#pragma once

#include <QPrinter>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class QPrintPreviewWidget;

namespace platform::report {

class Report;

// The preview of a report: maximized, zoomed to show a whole page, saving as PDF, printing, closing.
class ReportPreview : public ui::Form {
  public:
    explicit ReportPreview(Report& report);

    int pageCount() const;
    // Writes the report to a PDF file, as the save button does after asking for the file.
    void savePdf(const QString& path);

    ui::SpeedButton *B_Salvar, *B_Imprimir, *B_Fechar;

  protected:
    void onShow() override;

  private:
    void askAndSavePdf();

    Report& report_;
    QPrinter printer_;
    QPrintPreviewWidget* view_;
};

}  // namespace platform::report
