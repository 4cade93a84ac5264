/*
 * Edits the console's current row in place: the constructor builds the controls from the tables of
 * the form description and binds them to the console's data source, so a value entered here lands
 * directly in that row. The console must therefore exist before the editor and outlive its use.
 * Showing the window reads the user's rights and, for a change, locks the fields those rights
 * don't cover. The API key can be typed or picked in a search, and both ways end in the same
 * check, which fills in the API's name or empties the key.
 */
#include "console/U_ConsoleIntegracaoDetalhe.h"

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

// Font and palette are copies, so each has to be set back on the label to take effect.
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
    // N comes from the array itself, so a new table entry needs no count here. From kMethods the
    // first pair is "Intervalo de Tempo" with "T".
    std::vector<std::pair<QString, Variant>> itemsAndValues;
    for (const ListItem& item : items)
        itemsAndValues.emplace_back(QString::fromUtf8(item.captions[0]), Variant(item.value));
    return itemsAndValues;
}

}  // namespace

// The console check comes first because the binding dereferences it. Layout precedes captions and
// binding, which work on the controls it creates.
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

// Clears the global only if it still points here, so destroying one editor can't drop a newer one.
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
    makeGrid(clientArea(), kGrid, kGridLook);
    DBText1 = &child<DBText>(*this, "DBText1");
    DBE_API = &child<DBEdit>(*this, "DBE_API");
    b_api = &child<SpeedButton>(*this, "b_api");
    DBT_API = &child<DBText>(*this, "DBT_API");
    DBE_Recurso = &child<DBEdit>(*this, "DBE_Recurso");
    DBC_Consumo = &child<DBComboBox>(*this, "DBC_Consumo");
    DBC_Metodo = &child<DBComboBox>(*this, "DBC_Metodo");
    DBE_StoredProcedure = &child<DBEdit>(*this, "DBE_StoredProcedure");
    DBE_Frequencia = &child<DBEdit>(*this, "DBE_Frequencia");
    DBE_Ponteiro = &child<DBEdit>(*this, "DBE_Ponteiro");
    cb_resolve = &child<DBCheckBox>(*this, "cb_resolve");
    cbCargaInicial = &child<DBCheckBox>(*this, "cbCargaInicial");
    cxGravarLogSubItem = &child<DBCheckBox>(*this, "cxGravarLogSubItem");
    for (const char* name : kEmphasized)
        emphasize(&child<QLabel>(*this, name));
    b_api->setFixedSize(21, 21);
    b_api->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_api->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    DBC_Consumo->setItems(itemsOf(kConsumptionForms));
    DBC_Metodo->setItems(itemsOf(kMethods));

    // Starts at 1 because each step links a name to its predecessor: 13 names give 12 links, from
    // DBE_API to DBE_Recurso up to cbCargaInicial to cxGravarLogSubItem.
    for (std::size_t i = 1; i < std::size(kTabOrder); ++i)
        setTabOrder(&child<QWidget>(*this, kTabOrder[i - 1]), &child<QWidget>(*this, kTabOrder[i]));
}

void TF_ConsoleIntegracaoDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    // Read before the early return, since b_apiClick needs it for a new row too.
    UsuarioAdm = F_ConsoleIntegracao->VerificaUsuarioAdmin();
    if (F_ConsoleIntegracao->acao != "alterar")
        return;
    const platform::db::Field& admin = F_ConsoleIntegracao->MainTable.fieldByName("ADMIN");
    // Both the user's general right and the row's own ADMIN must hold; a null ADMIN counts as no.
    // With ADMIN 0 the listed controls are disabled, while DBE_Frequencia and the last two check
    // boxes keep their state.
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
    // Setting the field from code doesn't leave the edit, so the exit check is called by hand to
    // fetch the name.
    F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_API").setValue(apiId);
    DBE_APIExit();
}

// F3 takes the button's path and so meets the same rights check; other keys pass unchanged.
void TF_ConsoleIntegracaoDetalhe::DBE_APIKeyDown(int& Key) {
    if (Key == Qt::Key_F3)
        b_api->runClickHandler();
}

void TF_ConsoleIntegracaoDetalhe::DBE_APIExit() {
    platform::db::Query& mainTable = F_ConsoleIntegracao->MainTable;
    platform::db::Field& api = mainTable.fieldByName("ID_INTEGRACAO_API");
    // An empty key is looked up as 0.
    const double keyValue = api.isNull() ? 0 : api.asFloat();
    const Variant apiName = BuscaCampo("KRAVO_MAT.INTEGRACAO_API", "NOME", "ID_INTEGRACAO_API",
                                       kAdministeredApisCondition, keyValue);
    mainTable.fieldByName("NOME_API").setValue(apiName);
    // A key without a name among the administered APIs doesn't stay in the row: if 7 finds none,
    // NOME_API is emptied and then the key is cleared.
    if (apiName.toString().empty())
        api.clear();
}
