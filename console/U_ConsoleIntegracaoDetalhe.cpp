#include "console/U_ConsoleIntegracaoDetalhe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>

#include <stdexcept>

#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheForm.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "framework/C_PesquisaGlobal2.h"

using namespace platform::ui;
using namespace resource_editor;
using platform::db::Variant;

TF_ConsoleIntegracaoDetalhe* F_ConsoleIntegracaoDetalhe = nullptr;

namespace {

void emphasize(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
}

// A list's items in Portuguese, with the values they store.
template <std::size_t N>
std::vector<std::pair<QString, Variant>> itemsOf(const ListItem (&items)[N]) {
    std::vector<std::pair<QString, Variant>> itemsAndValues;
    for (const ListItem& item : items)
        itemsAndValues.emplace_back(QString::fromUtf8(item.captions[0]), Variant(item.value));
    return itemsAndValues;
}

}  // namespace

TF_ConsoleIntegracaoDetalhe::TF_ConsoleIntegracaoDetalhe() {
    if (!F_ConsoleIntegracao)
        throw std::logic_error("the resource editor needs the integration console");
    setObjectName("F_ConsoleIntegracaoDetalhe");
    setWindowTitle("Console de Integração");
    resize(680, 326);
    createLayout();
    translateCaptions();

    bindFields(*this, &F_ConsoleIntegracao->DS_MainTable, kFields);

    b_api->onClick = [this] { b_apiClick(); };
    DBE_API->onKeyDown = [this](int& key) { DBE_APIKeyDown(key); };
    DBE_API->onExit = [this] { DBE_APIExit(); };
    designedActiveControl = DBE_API;
}

TF_ConsoleIntegracaoDetalhe::~TF_ConsoleIntegracaoDetalhe() {
    if (F_ConsoleIntegracaoDetalhe == this)
        F_ConsoleIntegracaoDetalhe = nullptr;
}

void TF_ConsoleIntegracaoDetalhe::translateCaptions() {
    loadTexts(siLang_F_DetailGrid5, kTexts);
    loadItems(siLang_F_DetailGrid5, "DBC_Consumo", kConsumptionForms);
    loadItems(siLang_F_DetailGrid5, "DBC_Metodo", kMethods);
    if (DataModule_Library)
        siLang_F_DetailGrid5.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracaoDetalhe::createLayout() {
    auto* grid = new QGridLayout(clientArea());
    // Eleven rows under the tool strip within the window's 326 pixels.
    grid->setContentsMargins(12, 6, 12, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    int row = 0;
    int labelCount = 0;
    auto addLabel = [&](const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), clientArea());
        label->setObjectName(QString("Label%1").arg(++labelCount));
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    };
    auto addRow = [&](std::initializer_list<QWidget*> controls) {
        auto* box = new QHBoxLayout;
        box->setSpacing(6);
        for (QWidget* c : controls)
            box->addWidget(c);
        box->addStretch();
        grid->addLayout(box, row++, 1);
    };

    addLabel("ID");
    DBText1 = new DBText(clientArea(), "DBText1");
    emphasize(DBText1);
    addRow({DBText1});

    addLabel("API");
    DBE_API = new DBEdit(clientArea(), "DBE_API");
    DBE_API->setFixedWidth(72);
    b_api = new SpeedButton(clientArea(), "b_api", "");
    b_api->setFixedSize(21, 21);
    b_api->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_api->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    DBT_API = new DBText(clientArea(), "DBT_API");
    emphasize(DBT_API);
    addRow({DBE_API, b_api, DBT_API});

    addLabel("Recurso");
    DBE_Recurso = new DBEdit(clientArea(), "DBE_Recurso");
    DBE_Recurso->setFixedWidth(300);
    addRow({DBE_Recurso});

    addLabel("Forma de Consumo");
    DBC_Consumo = new DBComboBox(clientArea(), "DBC_Consumo");
    DBC_Consumo->setItems(itemsOf(kConsumptionForms));
    DBC_Consumo->setFixedWidth(182);
    addRow({DBC_Consumo});

    addLabel("Metodo");
    DBC_Metodo = new DBComboBox(clientArea(), "DBC_Metodo");
    DBC_Metodo->setItems(itemsOf(kMethods));
    DBC_Metodo->setFixedWidth(182);
    addRow({DBC_Metodo});

    addLabel("Alvo");
    DBE_StoredProcedure = new DBEdit(clientArea(), "DBE_StoredProcedure");
    DBE_StoredProcedure->setFixedWidth(469);
    addRow({DBE_StoredProcedure});

    addLabel("Frequência");
    DBE_Frequencia = new DBEdit(clientArea(), "DBE_Frequencia");
    DBE_Frequencia->setFixedWidth(72);
    auto* minutesLabel = new QLabel("Minutos", clientArea());
    minutesLabel->setObjectName("lblMinutos");
    addRow({DBE_Frequencia, minutesLabel});

    addLabel("Ponteiro de Integração");
    DBE_Ponteiro = new DBEdit(clientArea(), "DBE_Ponteiro");
    DBE_Ponteiro->setFixedWidth(182);
    addRow({DBE_Ponteiro});

    cb_resolve =
        new DBCheckBox(clientArea(), "cb_resolve",
                       QString::fromUtf8("Resolver pendências de integração automáticamente"), "1", "0");
    cbCargaInicial = new DBCheckBox(clientArea(), "cbCargaInicial", "Executa Carga Inicial", "1", "0");
    cxGravarLogSubItem =
        new DBCheckBox(clientArea(), "cxGravarLogSubItem", "Gravar log em sub-itens", "1", "0");
    for (DBCheckBox* box : {cb_resolve, cbCargaInicial, cxGravarLogSubItem})
        grid->addWidget(box, row++, 1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    for (std::size_t i = 1; i < std::size(kTabOrder); ++i)
        setTabOrder(&child<QWidget>(*this, kTabOrder[i - 1]), &child<QWidget>(*this, kTabOrder[i]));
}

void TF_ConsoleIntegracaoDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    UsuarioAdm = F_ConsoleIntegracao->VerificaUsuarioAdmin();
    if (F_ConsoleIntegracao->acao != "alterar")
        return;
    const platform::db::Field& admin = F_ConsoleIntegracao->MainTable.fieldByName("ADMIN");
    const bool allowed = UsuarioAdm && !admin.isNull() && admin.asFloat() == 1;
    for (QWidget* control :
         std::initializer_list<QWidget*>{DBE_API, DBE_Recurso, DBC_Consumo, DBC_Metodo, DBE_StoredProcedure,
                                         DBE_Ponteiro, cb_resolve, b_api})
        control->setEnabled(allowed);
    // A change never turns into a series of new rows, whoever the user is.
    B_Novo->setEnabled(false);
    Novo1->setEnabled(false);
}

void TF_ConsoleIntegracaoDetalhe::b_apiClick() {
    if (!UsuarioAdm)
        return;
    DBE_API->setFocus(Qt::OtherFocusReason);
    const Variant apiId = F_PesquisaGlobal2->Open(kApiSearchSql, 1, 2, 2, pgWordSearch);
    if (apiId.isNull())
        return;
    F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_API").setValue(apiId);
    DBE_APIExit();
}

void TF_ConsoleIntegracaoDetalhe::DBE_APIKeyDown(int& Key) {
    if (Key == Qt::Key_F3)
        b_api->runClickHandler();
}

void TF_ConsoleIntegracaoDetalhe::DBE_APIExit() {
    platform::db::Query& mainTable = F_ConsoleIntegracao->MainTable;
    platform::db::Field& api = mainTable.fieldByName("ID_INTEGRACAO_API");
    const double keyValue = api.isNull() ? 0 : api.asFloat();
    const Variant apiName = BuscaCampo("KRAVO_MAT.INTEGRACAO_API", "NOME", "ID_INTEGRACAO_API",
                                       kAdministeredApisCondition, keyValue);
    mainTable.fieldByName("NOME_API").setValue(apiName);
    if (apiName.toString().empty())
        api.clear();
}
