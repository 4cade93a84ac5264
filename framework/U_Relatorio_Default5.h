#pragma once

#include "platform/report/Report.h"

// The framework's base report: A4 portrait with 10 mm margins, a page header with the company's logo
// and a title, and a page footer with the product line, the date and time of issue and the page.
class TF_Relatorio_Default5 : public platform::report::Report {
  public:
    TF_Relatorio_Default5();

    platform::report::Band* QRBand2;
    platform::report::Image* QRImage1;
    platform::report::Label* QRLabel1;
    platform::report::Line* QRShape2;
    platform::report::Band* QRBand4;
    platform::report::Label* QRLabel4;
    platform::report::Label* QRLabel5;
    platform::report::SystemData* QRSysData1;
    platform::report::Label* QRLabel6;
    platform::report::SystemData* QRSysData2;
    platform::report::Line* ShapeRodape;

    virtual void QuickRepBeforePrint();
    virtual void QRBand2BeforePrint();

  private:
    // Reads the logo once per report, though it runs before the report and before every page header.
    void CarregaLogotipo();
    int QRImage1Tag = 0;
};
