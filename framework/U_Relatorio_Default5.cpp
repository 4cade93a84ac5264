/*
 * Lays out the page frame shared by reports built on it and fills in what is known only at print
 * time. The constructor creates the header and footer bands and installs two print hooks, one for
 * the report and one for the page header. Both hooks ask for the company logo, and a tag they
 * share lets only the first request that finds the image enabled read it.
 */
#include "framework/U_Relatorio_Default5.h"

#include <QImage>

#include "frame/CompanyIdentity.h"
#include "frame/U_Datamodule_Library.h"

using namespace platform::report;

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    title = "Visualização";
    beforePrint = [this] { QuickRepBeforePrint(); };
    if (DataModule_Library) {
        languages = &DataModule_Library->siLangDispatcher_Main;
        // activeLanguage() counts from 1 and must stay within 1 to 3: 3 picks titles[2],
        // "Preview". Without the library data module the Portuguese title set above remains.
        const char* const titles[] = {"Visualização", "Vista previa", "Preview"};
        title = titles[languages->activeLanguage() - 1];
    }
    const double width = bandWidth();

    QRBand2 = &addBand(BandKind::PageHeader, pixels(60));
    QRBand2->beforePrint = [this] { QRBand2BeforePrint(); };
    QRImage1 = &QRBand2->add<Image>({0, 0, pixels(145), pixels(47)});
    QRLabel1 = &QRBand2->add<Label>({0, pixels(14), width, pixels(24)});
    QRLabel1->caption = "Título do Relatório";
    QRLabel1->style.pointSize = 14;
    QRLabel1->style.alignment = Qt::AlignRight;
    QRLabel1->alignToBand = true;
    QRShape2 = &QRBand2->add<Line>({0, pixels(54), width, 0});
    titleLabel = QRLabel1;
    creator = kDocumentCreator;

    QRBand4 = &addBand(BandKind::PageFooter, pixels(22));
    ShapeRodape = &QRBand4->add<Line>({0, 0, width, 0});
    auto text = [this](QRectF geometry, const QString& caption) {
        Label& label = QRBand4->add<Label>(geometry);
        label.caption = caption;
        label.autoSize = true;
        return &label;
    };
    QRLabel4 = text({0, pixels(4), 0, pixels(16)}, " KRAVO - Sistemas Corporativos");
    QRLabel5 = text({pixels(420), pixels(4), 0, pixels(16)}, "Emissão:");
    QRSysData1 = &QRBand4->add<SystemData>({pixels(478), pixels(4), 0, pixels(16)});
    QRSysData1->kind = SystemData::Kind::DateTime;
    QRSysData1->autoSize = true;
    QRLabel6 = text({pixels(618), pixels(4), 0, pixels(16)}, "Página:");
    QRSysData2 = &QRBand4->add<SystemData>({pixels(668), pixels(4), pixels(50), pixels(16)});
    QRSysData2->kind = SystemData::Kind::PageNumber;
    QRSysData2->style.alignment = Qt::AlignRight;
    QRSysData2->autoSize = true;
}

void TF_Relatorio_Default5::QuickRepBeforePrint() {
    CarregaLogotipo();
    author = QString::fromStdString(documentAuthor());
}

void TF_Relatorio_Default5::QRBand2BeforePrint() {
    CarregaLogotipo();
}

void TF_Relatorio_Default5::CarregaLogotipo() {
    // A disabled image returns before the tag is set, so enabling it later still loads the logo at
    // the next header.
    if (!QRImage1->enabled || QRImage1Tag != 0)
        return;
    // Set before the read, so a company without a logo is not asked for again on each page.
    QRImage1Tag = 1;
    const std::unique_ptr<QImage> logo = LogotipoEmpresa();
    QRImage1->picture = logo ? *logo : QImage();
}
