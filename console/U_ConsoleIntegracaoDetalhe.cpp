/*
 * Builds the window in which one resource row is entered or changed, with controls bound to
 * columns of the console's MainTable. The constructor lays out the controls, captions them and
 * binds them; FormShow then decides, from the console's acao and the row's ADMIN column, which of
 * them may be used. An API code is either typed or picked in the search, and both paths end in
 * DBE_APIExit, which fills in the API's name or empties the code. The handlers reach the row
 * through F_ConsoleIntegracao without testing it, so the console has to exist for as long as this
 * window is in use.
 */
#include "console/U_ConsoleIntegracaoDetalhe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>

#include <stdexcept>

#include "console/U_ConsoleIntegracao.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "framework/C_PesquisaGlobal2.h"

using namespace platform::ui;
using platform::db::Variant;

// The constructor does not set this pointer, so whoever creates the editor must; the destructor
// resets it.
TF_ConsoleIntegracaoDetalhe* F_ConsoleIntegracaoDetalhe = nullptr;

namespace {

// Bold navy text for values that are shown but not typed. Font and palette are changed on copies
// and set back, because a QLabel hands out both as read-only references.
void emphasize(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
}

}  // namespace

TF_ConsoleIntegracaoDetalhe::TF_ConsoleIntegracaoDetalhe() {
    // Tested before anything is built, since the bindings below take the address of the console's
    // data source.
    if (!F_ConsoleIntegracao)
        throw std::logic_error("the resource editor needs the integration console");
    setObjectName("F_ConsoleIntegracaoDetalhe");
    setWindowTitle("Console de Integração");
    resize(680, 326);
    createLayout();
    translateCaptions();

    // The controls must exist by now: createLayout assigns the pointers that are dereferenced
    // here.
    platform::db::DataSource* source = &F_ConsoleIntegracao->DS_MainTable;
    DBText1->bind(source, "ID_INTEGRACAO_RECURSO");
    DBE_API->bind(source, "ID_INTEGRACAO_API");
    DBT_API->bind(source, "NOME_API");
    DBE_Recurso->bind(source, "NOME_RECURSO");
    DBC_Consumo->bind(source, "FORMA_CONSUMO");
    DBC_Metodo->bind(source, "METODO");
    DBE_StoredProcedure->bind(source, "STORED_PROCEDURE");
    DBE_Frequencia->bind(source, "FREQUENCIA");
    DBE_Ponteiro->bind(source, "PONTEIRO_INTEGRACAO");
    cb_resolve->bind(source, "RESOLVE_AUTOMATICO");
    cbCargaInicial->bind(source, "CARGA_INICIAL");
    cxGravarLogSubItem->bind(source, "GRAVAR_LOG_SUBITEM");

    b_api->onClick = [this] { b_apiClick(); };
    DBE_API->onKeyDown = [this](int& key) { DBE_APIKeyDown(key); };
    // Leaving the field is what checks a typed code; no other event of the field does.
    DBE_API->onExit = [this] { DBE_APIExit(); };
    designedActiveControl = DBE_API;
}

TF_ConsoleIntegracaoDetalhe::~TF_ConsoleIntegracaoDetalhe() {
    // An editor that is no longer the current one must not wipe the pointer to its successor.
    if (F_ConsoleIntegracaoDetalhe == this)
        F_ConsoleIntegracaoDetalhe = nullptr;
}

void TF_ConsoleIntegracaoDetalhe::translateCaptions() {
    // The keys are object names, and the texts run Portuguese, Spanish, English. Label1 to Label8
    // get their numbers from the order of the addLabel calls in createLayout, so a label inserted
    // there shifts every later caption here.
    const std::pair<const char*, TranslationComponent::Texts> captions[] = {
        {"F_ConsoleIntegracaoDetalhe",
         {"Console de Integração", "Consola de Integración", "Integration Console"}},
        {"B_Grava", {"&Grava", "&Graba", "&Save"}},
        {"Grava1", {"&Grava", "&Graba", "&Save"}},
        {"Label1", {"ID", "ID", "ID"}},
        {"Label2", {"API", "API", "API"}},
        {"Label3", {"Recurso", "Recurso", "Resource"}},
        {"Label4", {"Forma de Consumo", "Forma de consumo", "Consumed as"}},
        {"Label5", {"Metodo", "Método", "Method"}},
        {"Label6", {"Alvo", "Destino", "Target"}},
        {"Label7", {"Frequência", "Frecuencia", "Frequency"}},
        {"lblMinutos", {"Minutos", "Minutos", "Minutes"}},
        {"Label8", {"Ponteiro de Integração", "Puntero de integración", "Integration pointer"}},
        {"cb_resolve",
         {"Resolver pendências de integração automáticamente",
          "Resolver automáticamente las integraciones pendientes",
          "Resolve pending integrations automatically"}},
        {"cbCargaInicial", {"Executa Carga Inicial", "Ejecuta carga inicial", "Runs initial load"}},
        {"cxGravarLogSubItem",
         {"Gravar log em sub-itens", "Grabar log en subítems", "Write log as sub-items"}},
    };
    for (const auto& [name, texts] : captions)
        siLang_F_DetailGrid5.setCaption(name, texts);
    // Captions only, without their codes: each list must keep the order of the P, R, S items given
    // in createLayout, or a caption would stand for another code. The same holds for T and D
    // below.
    siLang_F_DetailGrid5.setItems("DBC_Consumo", {{{"Stored Procedure", "REST", "SOAP"},
                                                   {"Procedimiento almacenado", "REST", "SOAP"},
                                                   {"Stored procedure", "REST", "SOAP"}}});
    siLang_F_DetailGrid5.setItems("DBC_Metodo", {{{"Intervalo de Tempo", "Sob Demanda"},
                                                  {"Intervalo de tiempo", "Bajo demanda"},
                                                  {"Time interval", "On demand"}}});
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
    // Places the label in the current row without advancing it, so it has to be called before the
    // addRow of the same line. The counter starts at zero, which makes "ID" Label1 and "Ponteiro
    // de Integração" Label8.
    auto addLabel = [&](const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), clientArea());
        label->setObjectName(QString("Label%1").arg(++labelCount));
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    };
    // Puts the controls side by side in column 1 and moves on to the next row.
    auto addRow = [&](std::initializer_list<QWidget*> controls) {
        auto* box = new QHBoxLayout;
        box->setSpacing(6);
        for (QWidget* c : controls)
            box->addWidget(c);
        // Takes up the spare width, so that the controls stay at the left edge.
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
    DBC_Consumo->setItems({{"Stored Procedure", "P"}, {"REST", "R"}, {"SOAP", "S"}});
    DBC_Consumo->setFixedWidth(182);
    addRow({DBC_Consumo});

    addLabel("Metodo");
    DBC_Metodo = new DBComboBox(clientArea(), "DBC_Metodo");
    DBC_Metodo->setItems({{"Intervalo de Tempo", "T"}, {"Sob Demanda", "D"}});
    DBC_Metodo->setFixedWidth(182);
    addRow({DBC_Metodo});

    addLabel("Alvo");
    DBE_StoredProcedure = new DBEdit(clientArea(), "DBE_StoredProcedure");
    DBE_StoredProcedure->setFixedWidth(469);
    addRow({DBE_StoredProcedure});

    addLabel("Frequência");
    DBE_Frequencia = new DBEdit(clientArea(), "DBE_Frequencia");
    DBE_Frequencia->setFixedWidth(72);
    // Created without addLabel so that it uses up no label number; its caption is looked up as
    // lblMinutos.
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
    // Eight labelled rows and three check boxes leave row at 11, an empty row that absorbs spare
    // height and keeps the others together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    QWidget* const tabOrder[] = {
        DBE_API, DBE_Recurso, DBC_Consumo, DBC_Metodo, DBE_StoredProcedure, DBE_Frequencia,    DBE_Ponteiro,
        B_Novo,  B_Grava,     B_Sair,      cb_resolve, cbCargaInicial,      cxGravarLogSubItem};
    // Each call links one neighbouring pair, so the 13 controls take 12 calls in sequence. The
    // search button is not in the chain; F3 in DBE_API reaches it from the keyboard.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Sets the user's rights anew at each showing. Only a change is restricted further; for any other
// action the controls stay as the base window left them.
void TF_ConsoleIntegracaoDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    UsuarioAdm = F_ConsoleIntegracao->VerificaUsuarioAdmin();
    if (F_ConsoleIntegracao->acao != "alterar")
        return;
    const platform::db::Field& admin = F_ConsoleIntegracao->MainTable.fieldByName("ADMIN");
    // Administering some API is not enough: the row's own ADMIN must be 1 as well. A user who
    // administers another API but finds 0 or null here gets false.
    const bool allowed = UsuarioAdm && !admin.isNull() && admin.asFloat() == 1;
    // The frequency, the initial load and the sub-item log are not in this list, so they keep
    // their state even when allowed is false.
    for (QWidget* control :
         std::initializer_list<QWidget*>{DBE_API, DBE_Recurso, DBC_Consumo, DBC_Metodo, DBE_StoredProcedure,
                                         DBE_Ponteiro, cb_resolve, b_api})
        control->setEnabled(allowed);
    // A change never turns into a series of new rows, whoever the user is.
    B_Novo->setEnabled(false);
    Novo1->setEnabled(false);
}

// Lets an administrator pick the API from a search instead of typing its code. It relies on
// UsuarioAdm, so FormShow must have run first.
void TF_ConsoleIntegracaoDetalhe::b_apiClick() {
    if (!UsuarioAdm)
        return;
    DBE_API->setFocus(Qt::OtherFocusReason);
    const Variant apiId = F_PesquisaGlobal2->Open(kApiSearchSql, 1, 2, 2, pgWordSearch);
    // Nothing was chosen: the row keeps the API it had.
    if (apiId.isNull())
        return;
    F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_API").setValue(apiId);
    // Setting the field from code is not leaving the control, so the name is looked up by a direct
    // call.
    DBE_APIExit();
}

void TF_ConsoleIntegracaoDetalhe::DBE_APIKeyDown(int& Key) {
    if (Key == Qt::Key_F3)
        b_api->runClickHandler();
}

// Looks up the name for the code in the row, among the APIs the user administers, and writes it to
// NOME_API. If 42 is typed and the user does not administer API 42, no name comes back, and both
// name and code end up empty. It does not test whether the code changed, so passing through the
// field repeats the lookup.
void TF_ConsoleIntegracaoDetalhe::DBE_APIExit() {
    platform::db::Query& mainTable = F_ConsoleIntegracao->MainTable;
    platform::db::Field& api = mainTable.fieldByName("ID_INTEGRACAO_API");
    // An empty code is looked up as 0, since the search needs a number.
    const double keyValue = api.isNull() ? 0 : api.asFloat();
    const Variant apiName = BuscaCampo("KRAVO_MAT.INTEGRACAO_API", "NOME", "ID_INTEGRACAO_API",
                                       kAdministeredApisCondition, keyValue);
    mainTable.fieldByName("NOME_API").setValue(apiName);
    // Cleared last, after the lookup has used the code, so that the row cannot keep a code without
    // a name.
    if (apiName.toString().empty())
        api.clear();
}
