#include "framework/C_FiltroGlobal2.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

#include <map>
#include <regex>

#include "platform/db/DateTime.h"
#include "platform/db/Errors.h"
#include "platform/scope/ScopeExit.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

using namespace platform::ui;
using platform::db::Field;
using platform::db::FieldKind;
using platform::db::Query;
using platform::db::Variant;

namespace {

constexpr const char* kMarcadorWhere = "/* Clausula WHERE */";
constexpr const char* kMarcadorOrderBy = "/* Clausula ORDER BY */";

struct Operator {
    const char* sql;
    enum class Valor { Um, Contendo, Iniciado, Finalizado, Entre, Lista, Nenhum } valor;
};

const std::map<std::string, Operator>& operadores() {
    static const std::map<std::string, Operator> tabela = {
        {"CONTENDO", {"LIKE", Operator::Valor::Contendo}},
        {"DENTRO", {"IN", Operator::Valor::Lista}},
        {"DIFERENTE", {"<>", Operator::Valor::Um}},
        {"ENTRE", {"BETWEEN", Operator::Valor::Entre}},
        {"FINALIZADO", {"LIKE", Operator::Valor::Finalizado}},
        {"IGUAL", {"=", Operator::Valor::Um}},
        {"INICIADO", {"LIKE", Operator::Valor::Iniciado}},
        {"MAIOR", {">", Operator::Valor::Um}},
        {"MAIOR IGUAL", {">=", Operator::Valor::Um}},
        {"MENOR", {"<", Operator::Valor::Um}},
        {"MENOR IGUAL", {"<=", Operator::Valor::Um}},
        {"NULO", {"IS NULL", Operator::Valor::Nenhum}},
    };
    return tabela;
}

// A value that cannot be written as a literal of its column; the criteria are refused.
struct CriterionRefused {};
// A date that does not parse; the dialog says so and ends.
struct InvalidDate {};

bool isPlainNumber(const std::string& text) {
    static const std::regex numero(R"([+-]?[0-9]+(\.[0-9]+)?)");
    return std::regex_match(text, numero);
}

// One value as a literal of the column's kind.
std::string literal(const std::string& texto, const Field& campo) {
    if (campo.kind() == FieldKind::String)
        return platform::quoted(texto, '\'');
    if (campo.kind() == FieldKind::DateTime) {
        platform::db::DateTime data;
        try {
            data = platform::db::DateTime::parse(texto);
        } catch (const std::exception&) {
            throw InvalidDate();
        }
        return "TO_DATE('" + data.shortDate() + "','DD-MM-YYYY')";
    }
    if (!isPlainNumber(texto))
        throw CriterionRefused();
    return texto;
}

// "DENTRO": a list of plain numbers and quoted literals, in parentheses.
std::string lista(const std::string& texto) {
    static const std::regex listaInteira(
        R"(\s*([+-]?[0-9]+(\.[0-9]+)?|'([^']|'')*')\s*(,\s*([+-]?[0-9]+(\.[0-9]+)?|'([^']|'')*')\s*)*)");
    if (!std::regex_match(texto, listaInteira))
        throw CriterionRefused();
    return "(" + texto + ")";
}

int lastLineWith(const std::vector<std::string>& linhas, const char* marcador) {
    int achada = -1;
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
        if (linhas[i].find(marcador) != std::string::npos)
            achada = i;
    return achada > 0 ? achada : -1;  // a marker on the first line counts as absent
}

}  // namespace

void prepareCriteria(Query& criterios, platform::db::UpdateSql& gravacao) {
    criterios.sql().setText(
        "select  rpad(' ',2) conector, \n           rpad(' ',30) campo,\n           rpad(' ',15) operador,\n"
        "           rpad(' ',40) valor1,\n           rpad(' ',40) valor2\n    from dual\nwhere 1 = 0");
    gravacao.modifySql().add("/* inserido para permitir alterar */");
    gravacao.insertSql().add("/* inserido para permitir inserir */");
    gravacao.deleteSql().add("/* inserido para permitir excluir */");
    criterios.setCachedUpdates(true);
    criterios.setUpdateObject(&gravacao);
}

TF_FiltroGlobal2::TF_FiltroGlobal2() : toolStrip_(this) {
    setObjectName("F_FiltroGlobal2");
    setWindowTitle("Filtro");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    prepareCriteria(Q_Criterio, Upd_Criterio);
    Q_Criterio.onNewRecord = [this](Query&) { Q_CriterioAfterInsert(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolStrip* strip = &toolStrip_;
    layout->addWidget(strip->Panel_ToolBar);
    B_OK = new SpeedButton(strip->ToolBar1, "B_OK", "&OK");
    B_Cancela = new SpeedButton(strip->ToolBar1, "B_Cancela", "&Cancela");
    strip->addSeparator("Panel_Separator_1", 5);
    strip->add(B_OK);
    strip->add(B_Cancela);
    B_OK->onClick = [this] { B_OK1Click(); };
    B_Cancela->onClick = [this] { B_Cancela1Click(); };

    auto* cabecalho = new Panel(this, "Panel_Cabecalho");
    auto* cabecalhoLayout = new QGridLayout(cabecalho);
    cabecalhoLayout->setContentsMargins(8, 6, 8, 2);
    Label_Titulo = new QLabel("Critério de Seleção", cabecalho);
    QFont negrito = Label_Titulo->font();
    negrito.setBold(true);
    Label_Titulo->setFont(negrito);
    DBNavigator1 = new DBNavigator(cabecalho, "DBNavigator1");
    DBNavigator1->setDataSource(&DS_Criterio);
    cabecalhoLayout->addWidget(Label_Titulo, 0, 0, 1, 2);
    cabecalhoLayout->addWidget(DBNavigator1, 0, 3, Qt::AlignRight);
    layout->addWidget(cabecalho);

    constexpr int kAlturaLinha = 28;
    DBCtrlGrid1 = new ControlGrid(this, "DBCtrlGrid1", 8, kAlturaLinha);
    QWidget* linha = DBCtrlGrid1->panel();
    DBComboBox3 = new DBComboBox(linha, "DBComboBox3");
    DBComboBox1 = new DBComboBox(linha, "DBComboBox1");
    DBComboBox2 = new DBComboBox(linha, "DBComboBox2");
    DBEdit1 = new DBEdit(linha, "DBEdit1");
    DBEdit2 = new DBEdit(linha, "DBEdit2");
    const struct {
        QWidget* control;
        const char* campo;
        int x, largura;
    } posicoes[] = {{DBComboBox3, "CONECTOR", 4, 52},
                    {DBComboBox1, "CAMPO", 60, 190},
                    {DBComboBox2, "OPERADOR", 254, 120},
                    {DBEdit1, "VALOR1", 378, 150},
                    {DBEdit2, "VALOR2", 532, 150}};
    for (const auto& p : posicoes) {
        p.control->setGeometry(p.x, 3, p.largura, kAlturaLinha - 6);
        DBCtrlGrid1->addField(p.control, p.campo);
    }
    DBComboBox3->setItems({{"E", "E"}, {"OU", "OU"}});
    std::vector<std::pair<QString, Variant>> itens;
    for (const auto& [palavra, operador] : operadores())
        itens.emplace_back(QString::fromStdString(palavra), palavra);
    DBComboBox2->setItems(itens);
    DBComboBox3->bind(&DS_Criterio, "CONECTOR");
    DBComboBox1->bind(&DS_Criterio, "CAMPO");
    DBComboBox2->bind(&DS_Criterio, "OPERADOR");
    DBEdit1->bind(&DS_Criterio, "VALOR1");
    DBEdit2->bind(&DS_Criterio, "VALOR2");
    DBCtrlGrid1->setDataSource(&DS_Criterio);
    connectDispatched(DBComboBox2, &QComboBox::activated, this, [this] { DBComboBox2Change(); });
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);

    Label_Campo = new QLabel("Campo", cabecalho);
    Label_Operador = new QLabel("Operador", cabecalho);
    Label_Valor = new QLabel("Valor", cabecalho);
    auto* rotulos = new QWidget(this);
    rotulos->setFixedHeight(18);
    Label_Campo->setParent(rotulos);
    Label_Operador->setParent(rotulos);
    Label_Valor->setParent(rotulos);
    Label_Campo->move(61 + 8, 0);
    Label_Operador->move(255 + 8, 0);
    Label_Valor->move(379 + 8, 0);
    layout->addWidget(rotulos);
    auto* margem = new QHBoxLayout;
    margem->setContentsMargins(8, 0, 8, 8);
    margem->addWidget(DBCtrlGrid1);
    layout->addLayout(margem);
    setFixedSize(720, 37 + 34 + 18 + 8 * kAlturaLinha + 2 + 8);
}

std::string TF_FiltroGlobal2::currentOperator() const {
    if (!Q_Criterio.active() || Q_Criterio.isEmpty())
        return {};
    return std::string(platform::trimmed(Q_Criterio.fieldByName("OPERADOR").asString()));
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert() {
    Q_Criterio.fieldByName("CONECTOR").setValue("E");
    Q_Criterio.fieldByName("OPERADOR").setValue("IGUAL");
    if (platform::trimmed(Q_Criterio.fieldByName("CAMPO").asString()).empty())
        Q_Criterio.fieldByName("CAMPO").setValue(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change() {
    const std::string operador = currentOperator();
    if (operador == "NULO")
        Q_Criterio.fieldByName("VALOR1").clear();
    if (operador != "ENTRE")
        Q_Criterio.fieldByName("VALOR2").clear();
}

void TF_FiltroGlobal2::DBEdit1Click() {
    const bool nulo = currentOperator() == "NULO";
    DBEdit1->setReadOnly(nulo);
    DBEdit1->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click() {
    const bool entre = currentOperator() == "ENTRE";
    DBEdit2->setReadOnly(!entre);
    DBEdit2->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == DBEdit1 && type == QEvent::MouseButtonPress)
        Application::instance().dispatch([this] { DBEdit1Click(); });
    if (watched == DBEdit2 &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::FocusIn))
        Application::instance().dispatch([this] { DBEdit2Click(); });
    return Form::eventFilter(watched, event);
}

void TF_FiltroGlobal2::B_OK1Click() {
    setModalResult(ModalResult::Ok);
}

void TF_FiltroGlobal2::B_Cancela1Click() {
    setModalResult(ModalResult::Cancel);
}

std::vector<std::string> TF_FiltroGlobal2::filteredLines(const Query& MTable,
                                                         std::vector<std::string> linhas) const {
    const Field& conectorCampo = Q_Criterio.fieldByName("CONECTOR");
    bool primeira = true;
    for (int row = 0; row < Q_Criterio.recordCount(); ++row) {
        auto valor = [&](const char* nome) {
            return std::string(
                platform::trimmed(Q_Criterio.rowValue(row, Q_Criterio.fieldByName(nome).index()).toString()));
        };
        const auto operador = operadores().find(valor("OPERADOR"));
        const Field* campo = MTable.findField(valor("CAMPO"));
        if (operador == operadores().end() || !campo)
            throw CriterionRefused();
        std::string escrito;
        switch (operador->second.valor) {
            case Operator::Valor::Um:
                escrito = literal(valor("VALOR1"), *campo);
                break;
            case Operator::Valor::Contendo:
                escrito = literal("%" + valor("VALOR1") + "%", *campo);
                break;
            case Operator::Valor::Iniciado:
                escrito = literal(valor("VALOR1") + "%", *campo);
                break;
            case Operator::Valor::Finalizado:
                escrito = literal("%" + valor("VALOR1"), *campo);
                break;
            case Operator::Valor::Entre:
                escrito = literal(valor("VALOR1"), *campo) + " AND " + literal(valor("VALOR2"), *campo);
                break;
            case Operator::Valor::Lista:
                escrito = lista(valor("VALOR1"));
                break;
            case Operator::Valor::Nenhum:
                break;
        }
        std::string conector;
        if (!primeira)
            conector = platform::trimmed(Q_Criterio.rowValue(row, conectorCampo.index()).toString()) == "OU"
                           ? "OR"
                           : "AND";
        if (primeira) {
            linhas.push_back(kMarcadorWhere);
            linhas.push_back("WHERE ");
        }
        linhas.push_back(conector + "  " + platform::quoted(campo->fieldName(), '"') + " " +
                         operador->second.sql + " " + escrito);
        primeira = false;
    }
    return linhas;
}

bool TF_FiltroGlobal2::queryAccepted(const std::vector<std::string>& linhas) {
    QryTeste.close();
    QryTeste.sql().assign(linhas);
    QryTeste.sql().add(Q_Criterio.isEmpty() ? "WHERE 1 = 0" : "AND 1 = 0");
    for (int i = 0; i < QryTeste.params().count() && i < static_cast<int>(ParametersValues.size()); ++i)
        QryTeste.params()[i].setTyped(ParametersValues[i].type(), ParametersValues[i].value());
    bool aceita = true;
    try {
        QryTeste.open();
    } catch (const std::exception&) {
        aceita = false;
    }
    QryTeste.close();
    return aceita;
}

void TF_FiltroGlobal2::Filtro(Query& MTable) {
    std::vector<std::pair<QString, Variant>> campos;
    for (int i = 0; i < MTable.fieldCount(); ++i)
        campos.emplace_back(QString::fromStdString(MTable.field(i).fieldName()), MTable.field(i).fieldName());
    DBComboBox1->setItems(campos);
    CampoDefault = MTable.fieldCount() ? MTable.field(0).fieldName() : std::string();
    ParametersValues.assign(MTable.params().begin(), MTable.params().end());
    std::vector<std::string> linhas = MTable.sql().lines();
    Q_Criterio.open();
    if (!Q_Criterio.isEmpty())
        Q_Criterio.first();
    OK = false;
    const ModalResult resultado = showModal();
    const platform::ScopeExit limpa{[this] { ParametersValues.clear(); }};
    if (resultado != ModalResult::Ok)
        return;

    DBEdit1->updateRecord();
    DBEdit2->updateRecord();
    if (!Q_Criterio.isEmpty())
        Q_Criterio.first();
    std::vector<std::string> ordem;
    if (const int n = lastLineWith(linhas, kMarcadorOrderBy); n > 0) {
        ordem.assign(linhas.begin() + n, linhas.end());
        linhas.resize(static_cast<size_t>(n));
    }
    if (const int b = lastLineWith(linhas, kMarcadorWhere); b > 0)
        linhas.resize(static_cast<size_t>(b));

    try {
        linhas = filteredLines(MTable, linhas);
    } catch (const InvalidDate&) {
        showError("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
        return;
    } catch (const CriterionRefused&) {
        showError("Erro no Critério de Seleção!");
        return;
    }
    if (!queryAccepted(linhas)) {
        showError("Erro no Critério de Seleção!");
        return;
    }
    linhas.insert(linhas.end(), ordem.begin(), ordem.end());
    MTable.sql().assign(linhas);
    for (int i = 0; i < MTable.params().count() && i < static_cast<int>(ParametersValues.size()); ++i)
        MTable.params()[i].setTyped(ParametersValues[i].type(), ParametersValues[i].value());
    MTable.open();
    OK = true;
}
