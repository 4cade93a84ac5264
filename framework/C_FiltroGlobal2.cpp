/*
 * Lets the user build a list of conditions on a query's columns and rewrites the query's WHERE
 * clause from them. Each condition is a row of Q_Criterio that exists only in that query's cache.
 * Filtro drives the work: it shows the dialog, cuts the SQL at two marker comments, has
 * filteredLines turn the rows into SQL, and has queryAccepted open the result on a separate query
 * before the real one is changed. A refused value or failed trial shows a message and leaves the
 * caller's SQL alone, with OK false. ParametersValues carries the parameter values over to both
 * the trial and the final SQL.
 */
#include "framework/C_FiltroGlobal2.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

#include <map>
#include <regex>

#include "frame/U_Datamodule_Library.h"
#include "platform/scope/ScopeExit.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/values/DateTime.h"
#include "platform/values/Errors.h"

using namespace platform::ui;
using platform::db::Field;
using platform::db::FieldKind;
using platform::db::Query;
using platform::db::Variant;

namespace {

// These texts must match the comments in the SQL of the queries to be filtered. The SQL is cut by
// whole lines, so each marker needs to start its own part on a new line. filteredLines writes the
// WHERE marker back, which lets the next filter find and replace the previous one.
constexpr const char* kWhereMarker = "/* Clausula WHERE */";
constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";

// The sql text follows the column name, and operand decides what comes after it. Between reads
// VALOR1 and VALOR2, None reads neither, and the others read VALOR1 alone.
struct Operator {
    const char* sql;
    enum class Operand { One, Containing, StartingWith, EndingWith, Between, List, None } operand;
};

// The keys are both the words shown in the list and the values stored in OPERADOR. IGUAL, NULO and
// ENTRE are also compared as text further down, so renaming them means changing those places too.
// A new word has to fit the 15 characters prepareCriteria gives that column.
const std::map<std::string, Operator>& operatorTable() {
    static const std::map<std::string, Operator> table = {
        {"CONTENDO", {"LIKE", Operator::Operand::Containing}},
        {"DENTRO", {"IN", Operator::Operand::List}},
        {"DIFERENTE", {"<>", Operator::Operand::One}},
        {"ENTRE", {"BETWEEN", Operator::Operand::Between}},
        {"FINALIZADO", {"LIKE", Operator::Operand::EndingWith}},
        {"IGUAL", {"=", Operator::Operand::One}},
        {"INICIADO", {"LIKE", Operator::Operand::StartingWith}},
        {"MAIOR", {">", Operator::Operand::One}},
        {"MAIOR IGUAL", {">=", Operator::Operand::One}},
        {"MENOR", {"<", Operator::Operand::One}},
        {"MENOR IGUAL", {"<=", Operator::Operand::One}},
        {"NULO", {"IS NULL", Operator::Operand::None}},
    };
    return table;
}

// A value that cannot be written as a literal of its column; the criteria are refused.
struct CriterionRefused {};
// A date that does not parse; the dialog says so and ends.
struct InvalidDate {};

// The whole text must match, because it goes into the SQL without quotes. "-12.5" passes; "1,5",
// ".5", "1e3" and an empty text do not.
bool isPlainNumber(const std::string& text) {
    static const std::regex number(R"([+-]?[0-9]+(\.[0-9]+)?)");
    return std::regex_match(text, number);
}

// One value as a literal of the column's kind.
std::string literal(const std::string& input, const Field& field) {
    if (field.kind() == FieldKind::String)
        return platform::quoted(input, '\'');
    if (field.kind() == FieldKind::DateTime) {
        platform::db::DateTime date;
        try {
            date = platform::db::DateTime::parse(input);
        } catch (const std::exception&) {
            // Any parse failure becomes InvalidDate, so that Filtro can show the expected date
            // format instead of the general message.
            throw InvalidDate();
        }
        // The mask has no time part, so the literal stands for midnight at the start of that day.
        return "TO_DATE('" + date.shortDate() + "','DD-MM-YYYY')";
    }
    // Kinds other than String and DateTime end here as numbers. The wildcard operators therefore
    // fail on such a column: CONTENDO with 5 arrives as "%5%", which is no plain number, and the
    // criteria are refused.
    if (!isPlainNumber(input))
        throw CriterionRefused();
    return input;
}

// "DENTRO": a list of plain numbers and quoted literals, in parentheses.
std::string listLiteral(const std::string& input) {
    // Items are separated by commas, and a quote inside a quoted item is written twice. "1, 2"
    // becomes "(1, 2)" and "'A','B'" passes, while "A,B", "1," and an empty text are refused. The
    // column's kind is not checked here, so a mismatch is left for the trial query to find.
    static const std::regex wholeList(
        R"(\s*([+-]?[0-9]+(\.[0-9]+)?|'([^']|'')*')\s*(,\s*([+-]?[0-9]+(\.[0-9]+)?|'([^']|'')*')\s*)*)");
    if (!std::regex_match(input, wholeList))
        throw CriterionRefused();
    return "(" + input + ")";
}

// Later matches overwrite earlier ones, so a marker in an inner query near the top does not win
// over the outer one. The result is a line index above 0, or -1.
int lastLineWith(const std::vector<std::string>& lines, const char* marker) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].find(marker) != std::string::npos)
            found = i;
    return found > 0 ? found : -1;  // a marker on the first line counts as absent
}

}  // namespace

// Sets up a query that returns no rows but defines the five columns and their widths, for example
// 2 characters for the connector, enough for "OU". The update statements hold nothing but a
// comment, so they have no data to write. Both the browse window and the filter window use this,
// which keeps their columns in the same order.
void prepareCriteria(Query& criteria, platform::db::UpdateSql& updates) {
    criteria.sql().setText(
        "select  rpad(' ',2) conector, \n           rpad(' ',30) campo,\n           rpad(' ',15) operador,\n"
        "           rpad(' ',40) valor1,\n           rpad(' ',40) valor2\n    from dual\nwhere 1 = 0");
    updates.modifySql().add("/* inserido para permitir alterar */");
    updates.insertSql().add("/* inserido para permitir inserir */");
    updates.deleteSql().add("/* inserido para permitir excluir */");
    criteria.setCachedUpdates(true);
    criteria.setUpdateObject(&updates);
}

TF_FiltroGlobal2::TF_FiltroGlobal2() : toolStrip_(this) {
    setObjectName("F_FiltroGlobal2");
    setWindowTitle("Filtro");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    prepareCriteria(Q_Criterio, Upd_Criterio);
    // Runs for rows added by the user and also for those appended by copyCriteria, which then
    // overwrites these defaults.
    Q_Criterio.onNewRecord = [this](Query&) { Q_CriterioAfterInsert(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolStrip* strip = &toolStrip_;
    layout->addWidget(strip->Panel_ToolBar);
    B_OK = new SpeedButton(strip->ToolBar1, "B_OK", "&OK");
    B_Cancela = new SpeedButton(strip->ToolBar1, "B_Cancela", "&Cancela");
    B_OK->setGlyph(QStyle::SP_DialogOkButton);
    B_Cancela->setGlyph(QStyle::SP_DialogCancelButton);
    strip->addSeparator("Panel_Separator_1", 5);
    strip->add(B_OK);
    strip->add(B_Cancela);
    B_OK->onClick = [this] { B_OK1Click(); };
    B_Cancela->onClick = [this] { B_Cancela1Click(); };

    auto* header = new Panel(this, "Panel_Cabecalho");
    auto* headerLayout = new QGridLayout(header);
    headerLayout->setContentsMargins(8, 6, 8, 2);
    Label_Titulo = new QLabel("Critério de Seleção", header);
    QFont boldFont = Label_Titulo->font();
    boldFont.setBold(true);
    Label_Titulo->setFont(boldFont);
    DBNavigator1 = new DBNavigator(header, "DBNavigator1");
    DBNavigator1->setDataSource(&DS_Criterio);
    headerLayout->addWidget(Label_Titulo, 0, 0, 1, 2);
    headerLayout->addWidget(DBNavigator1, 0, 3, Qt::AlignRight);
    layout->addWidget(header);

    constexpr int kRowHeight = 28;
    DBCtrlGrid1 = new ControlGrid(this, "DBCtrlGrid1", 8, kRowHeight);
    QWidget* rowPanel = DBCtrlGrid1->panel();
    DBComboBox3 = new DBComboBox(rowPanel, "DBComboBox3");
    DBComboBox1 = new DBComboBox(rowPanel, "DBComboBox1");
    DBComboBox2 = new DBComboBox(rowPanel, "DBComboBox2");
    DBEdit1 = new DBEdit(rowPanel, "DBEdit1");
    DBEdit2 = new DBEdit(rowPanel, "DBEdit2");
    // Positions inside one grid row. Neighbouring controls are 4 pixels apart (4 + 52 + 4 = 60),
    // and a height of 28 - 6 = 22 at y = 3 leaves 3 pixels above and below.
    const struct {
        QWidget* control;
        const char* field;
        int x, width;
    } placements[] = {{DBComboBox3, "CONECTOR", 4, 52},
                      {DBComboBox1, "CAMPO", 60, 190},
                      {DBComboBox2, "OPERADOR", 254, 120},
                      {DBEdit1, "VALOR1", 378, 150},
                      {DBEdit2, "VALOR2", 532, 150}};
    for (const auto& p : placements) {
        p.control->setGeometry(p.x, 3, p.width, kRowHeight - 6);
        DBCtrlGrid1->addField(p.control, p.field);
    }
    DBComboBox3->setItems({{"E", "E"}, {"OU", "OU"}});
    std::vector<std::pair<QString, Variant>> items;
    for (const auto& [word, op] : operatorTable())
        items.emplace_back(QString::fromStdString(word), word);
    DBComboBox2->setItems(items);
    DBComboBox3->bind(&DS_Criterio, "CONECTOR");
    DBComboBox1->bind(&DS_Criterio, "CAMPO");
    DBComboBox2->bind(&DS_Criterio, "OPERADOR");
    DBEdit1->bind(&DS_Criterio, "VALOR1");
    DBEdit2->bind(&DS_Criterio, "VALOR2");
    DBCtrlGrid1->setDataSource(&DS_Criterio);
    // QComboBox emits activated only when the user picks an entry, so filling OPERADOR from code
    // does not clear the values.
    connectDispatched(DBComboBox2, &QComboBox::activated, this, [this] { DBComboBox2Change(); });
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);

    Label_Campo = new QLabel("Campo", header);
    Label_Operador = new QLabel("Operador", header);
    Label_Valor = new QLabel("Valor", header);
    Label_Titulo->setObjectName("Label_Titulo");
    Label_Campo->setObjectName("Label_Campo");
    Label_Operador->setObjectName("Label_Operador");
    Label_Valor->setObjectName("Label_Valor");
    // A plain widget without a layout, so the headings can be placed by hand over the grid's
    // columns; their parent is changed from the header to this widget.
    auto* labels = new QWidget(this);
    labels->setFixedHeight(18);
    Label_Campo->setParent(labels);
    Label_Operador->setParent(labels);
    Label_Valor->setParent(labels);
    // The 8 is the grid's left margin. 61, 255 and 379 lie one pixel to the right of the controls
    // at 60, 254 and 378, so these numbers must follow any change in placements.
    Label_Campo->move(61 + 8, 0);
    Label_Operador->move(255 + 8, 0);
    Label_Valor->move(379 + 8, 0);
    layout->addWidget(labels);
    auto* margin = new QHBoxLayout;
    margin->setContentsMargins(8, 0, 8, 8);
    margin->addWidget(DBCtrlGrid1);
    layout->addLayout(margin);
    // The height adds up to 37 + 34 + 18 + 224 + 2 + 8 = 323 pixels. The 8 before kRowHeight is
    // the row count given to DBCtrlGrid1 and must change with it.
    setFixedSize(720, 37 + 34 + 18 + 8 * kRowHeight + 2 + 8);
    translateCaptions();
}

// The window's own captions; the connectors, operators and field names stay as the filter writes them.
void TF_FiltroGlobal2::translateCaptions() {
    const std::pair<const char*, TranslationComponent::Texts> captions[] = {
        {"F_FiltroGlobal2", {"Filtro", "Filtro", "Filter"}},
        {"B_OK", {"&OK", "&OK", "&OK"}},
        {"B_Cancela", {"&Cancela", "&Cancela", "&Cancel"}},
        {"Label_Titulo", {"Critério de Seleção", "Criterio de selección", "Selection criteria"}},
        {"Label_Campo", {"Campo", "Campo", "Field"}},
        {"Label_Operador", {"Operador", "Operador", "Operator"}},
        {"Label_Valor", {"Valor", "Valor", "Value"}},
    };
    for (const auto& [name, texts] : captions)
        siLang_F_FiltroGlobal2.setCaption(name, texts);
    if (DataModule_Library)
        siLang_F_FiltroGlobal2.bind(DataModule_Library->siLangDispatcher_Main);
}

// Returns an empty text when there is no current row. That matches no operator word, so DBEdit1
// stays writable and DBEdit2 becomes read-only.
std::string TF_FiltroGlobal2::currentOperator() const {
    if (!Q_Criterio.active() || Q_Criterio.isEmpty())
        return {};
    return std::string(platform::trimmed(Q_Criterio.fieldByName("OPERADOR").asString()));
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert() {
    Q_Criterio.fieldByName("CONECTOR").setValue("E");
    Q_Criterio.fieldByName("OPERADOR").setValue("IGUAL");
    // A column name already in the row is kept. CampoDefault is the first column of the query
    // being filtered and is empty until Filtro has set it.
    if (platform::trimmed(Q_Criterio.fieldByName("CAMPO").asString()).empty())
        Q_Criterio.fieldByName("CAMPO").setValue(CampoDefault);
}

// Removes values the chosen operator does not use: NULO clears both, ENTRE keeps both, and the
// others clear VALOR2.
void TF_FiltroGlobal2::DBComboBox2Change() {
    const std::string op = currentOperator();
    if (op == "NULO")
        Q_Criterio.fieldByName("VALOR1").clear();
    if (op != "ENTRE")
        Q_Criterio.fieldByName("VALOR2").clear();
}

// Worked out again on each click, because the same control serves whichever criterion is current
// and the operator may differ from row to row.
void TF_FiltroGlobal2::DBEdit1Click() {
    const bool isNullOp = currentOperator() == "NULO";
    DBEdit1->setReadOnly(isNullOp);
    DBEdit1->setCursor(isNullOp ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click() {
    const bool between = currentOperator() == "ENTRE";
    DBEdit2->setReadOnly(!between);
    DBEdit2->setCursor(between ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// DBEdit2 is also checked when it gains focus, which covers reaching it with the Tab key. The
// event is still passed to Form, so the click itself goes on as usual.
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

// Appends the marker, a "WHERE " line and one line for each criterion. INICIADO "Ana" on NOME,
// then OU with MAIOR 10 on CODIGO, gives "NOME" LIKE 'Ana%' and then OR "CODIGO" > 10. No
// parentheses are written, so AND binds tighter than OR. Without criteria the lines come back
// unchanged. They are passed by value, so an exception leaves the caller's copy intact.
std::vector<std::string> TF_FiltroGlobal2::filteredLines(const Query& MTable,
                                                         std::vector<std::string> lines) const {
    const Field& connectorField = Q_Criterio.fieldByName("CONECTOR");
    bool firstRow = true;
    for (int row = 0; row < Q_Criterio.recordCount(); ++row) {
        // Reads by row number without moving the current record. Trimming removes the blanks
        // around stored values, which would otherwise break the operator and column lookups.
        auto value = [&](const char* column) {
            return std::string(platform::trimmed(
                Q_Criterio.rowValue(row, Q_Criterio.fieldByName(column).index()).toString()));
        };
        const auto op = operatorTable().find(value("OPERADOR"));
        const Field* field = MTable.findField(value("CAMPO"));
        // One row with an unknown or blank operator or column refuses the whole list, not just
        // that row.
        if (op == operatorTable().end() || !field)
            throw CriterionRefused();
        std::string operandSql;
        switch (op->second.operand) {
            case Operator::Operand::One:
                operandSql = literal(value("VALOR1"), *field);
                break;
            case Operator::Operand::Containing:
                operandSql = literal("%" + value("VALOR1") + "%", *field);
                break;
            case Operator::Operand::StartingWith:
                operandSql = literal(value("VALOR1") + "%", *field);
                break;
            case Operator::Operand::EndingWith:
                operandSql = literal("%" + value("VALOR1"), *field);
                break;
            case Operator::Operand::Between:
                operandSql = literal(value("VALOR1"), *field) + " AND " + literal(value("VALOR2"), *field);
                break;
            case Operator::Operand::List:
                operandSql = listLiteral(value("VALOR1"));
                break;
            case Operator::Operand::None:
                break;
        }
        std::string connector;
        // The first row's connector is ignored, as nothing precedes it. On later rows anything
        // other than "OU" counts as AND.
        if (!firstRow)
            connector = platform::trimmed(Q_Criterio.rowValue(row, connectorField.index()).toString()) == "OU"
                            ? "OR"
                            : "AND";
        if (firstRow) {
            lines.push_back(kWhereMarker);
            lines.push_back("WHERE ");
        }
        lines.push_back(connector + "  " + platform::quoted(field->fieldName(), '"') + " " + op->second.sql +
                        " " + operandSql);
        firstRow = false;
    }
    return lines;
}

// Tries the SQL on QryTeste, so that an error the server reports never reaches the real query. The
// exception's text is dropped; the caller learns only that the SQL failed.
bool TF_FiltroGlobal2::queryAccepted(const std::vector<std::string>& lines) {
    QryTeste.close();
    QryTeste.sql().assign(lines);
    // Goes at the very end, so the lines passed in must not contain the ORDER BY part yet. Without
    // criteria there is no WHERE to extend, and the condition needs its own.
    QryTeste.sql().add(Q_Criterio.isEmpty() ? "WHERE 1 = 0" : "AND 1 = 0");
    // Values are matched by position and the loop stops at the shorter list, since cutting the old
    // WHERE part can remove parameters: with three saved values and two parameters, the first two
    // are used.
    for (int i = 0; i < QryTeste.params().count() && i < static_cast<int>(ParametersValues.size()); ++i)
        QryTeste.params()[i].setTyped(ParametersValues[i].type(), ParametersValues[i].value());
    bool accepted = true;
    try {
        QryTeste.open();
    } catch (const std::exception&) {
        accepted = false;
    }
    QryTeste.close();
    return accepted;
}

// MTable must already have its fields, because they fill the column list and CampoDefault. Its SQL
// is edited in a local copy and assigned only after the trial has succeeded.
void TF_FiltroGlobal2::Filtro(Query& MTable) {
    std::vector<std::pair<QString, Variant>> columnItems;
    for (int i = 0; i < MTable.fieldCount(); ++i)
        columnItems.emplace_back(QString::fromStdString(MTable.field(i).fieldName()),
                                 MTable.field(i).fieldName());
    DBComboBox1->setItems(columnItems);
    CampoDefault = MTable.fieldCount() ? MTable.field(0).fieldName() : std::string();
    ParametersValues.assign(MTable.params().begin(), MTable.params().end());
    std::vector<std::string> lines = MTable.sql().lines();
    Q_Criterio.open();
    if (!Q_Criterio.isEmpty())
        Q_Criterio.first();
    // Cleared before the dialog, so that cancelling, a refusal or an exception all leave it false.
    OK = false;
    const ModalResult answer = showModal();
    const platform::ScopeExit clearParams{[this] { ParametersValues.clear(); }};
    if (answer != ModalResult::Ok)
        return;

    // Hands over text still held in the two edits before the rows are read.
    DBEdit1->updateRecord();
    DBEdit2->updateRecord();
    if (!Q_Criterio.isEmpty())
        Q_Criterio.first();
    std::vector<std::string> orderLines;
    if (const int n = lastLineWith(lines, kOrderByMarker); n > 0) {
        orderLines.assign(lines.begin() + n, lines.end());
        lines.resize(static_cast<size_t>(n));
    }
    // The conditions below this marker are dropped, so a new filter replaces the earlier one
    // instead of narrowing it. Confirming an empty list removes the WHERE part.
    if (const int b = lastLineWith(lines, kWhereMarker); b > 0)
        lines.resize(static_cast<size_t>(b));

    try {
        lines = filteredLines(MTable, lines);
    } catch (const InvalidDate&) {
        showError("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
        return;
    } catch (const CriterionRefused&) {
        showError("Erro no Critério de Seleção!");
        return;
    }
    if (!queryAccepted(lines)) {
        showError("Erro no Critério de Seleção!");
        return;
    }
    lines.insert(lines.end(), orderLines.begin(), orderLines.end());
    // From here on the caller's query changes. The saved parameter values are put back after the
    // new SQL is assigned and before the query opens.
    MTable.sql().assign(lines);
    for (int i = 0; i < MTable.params().count() && i < static_cast<int>(ParametersValues.size()); ++i)
        MTable.params()[i].setTyped(ParametersValues[i].type(), ParametersValues[i].value());
    MTable.open();
    // Set last, so if opening fails the caller does not take over the new criteria.
    OK = true;
}
