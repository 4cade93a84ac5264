/*
 * Runs a modal look-up over SQL that the caller supplies, and sorts a grid by rewriting its
 * query's text. The caller sets the SQL and the public options, then calls Open; FormShow opens
 * Query, and B_PesquisaClick binds a new pattern and reopens it. Confirming copies the current row
 * into Results before Query is closed, so the values outlive the data set. The title-click sort
 * works on the same Query, and its only memory of the last direction is the SQL text.
 */
#include "framework/C_PesquisaGlobal.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/C_PesquisaPalavra.h"
#include "platform/scope/ScopeExit.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/values/Params.h"

using namespace platform::ui;
using platform::db::Query;
using platform::db::Variant;

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// Matches by name, so a parameter that the current SQL text does not have is skipped instead of
// failing.
void restoreParams(Query& q, const std::vector<platform::db::Param>& saved) {
    for (const platform::db::Param& p : saved)
        if (platform::db::Param* now = q.params().find(p.name()))
            *now = p;
}

}  // namespace

// Cuts the SQL into head, condition and order, then joins them again with the new sort. Keywords
// are located in a lower-case copy, while the pieces are cut from the original so that literals
// and names keep their case. A grid without a query is left alone.
void OrdenaColunaGrid(DataGrid& grid, const GridColumn& column) {
    Query* q = grid.query();
    if (!q)
        return;
    BusyCursor busy;
    const std::string S = q->sql().text();
    // Copied by value before the text changes, because both the sorted query and the rollback need
    // the same values.
    const std::vector<platform::db::Param> params(q->params().begin(), q->params().end());
    const std::string lower = platform::lowerCase(S);
    const size_t w = lower.find("where"), o = lower.find("order by");
    const size_t end = S.empty() ? 0 : S.size() - 1;  // less the final line break
    std::string head = S, condition, order;
    if (w != std::string::npos) {
        head = S.substr(0, w);
        // Skips "where" and one space. For "select a from t where b=1" plus a line break, w is 16,
        // from is 22 and end is 25, which gives "b=1". Capping at end keeps the length from going
        // below zero.
        const size_t from = std::min(w + 6, end);
        condition = S.substr(from, (o != std::string::npos && o > from ? o : end) - from);
    }
    if (o != std::string::npos) {
        if (w == std::string::npos)
            head = S.substr(0, o);
        const size_t from = std::min(o + 9, end);
        order = S.substr(from, end - from);
    }
    std::string text = head;
    if (!condition.empty())
        text += " where " + std::string(platform::trimmed(condition));
    std::string Q = "\"";
    for (char c : column.fieldName)
        Q += c == '"' ? std::string("\"\"") : std::string(1, c);
    Q += "\"";
    // The first click on a column writes ASC with its comment; the next finds exactly that text
    // and writes DESC; the one after no longer finds it and returns to ASC. Another column starts
    // at ASC. Changing the spacing or comment in only one place breaks the toggle.
    const std::string direction = S.find(" order by " + Q + " ASC /* ORDER ASC */") != std::string::npos
                                      ? " DESC /* ORDER DESC */"
                                      : " ASC /* ORDER ASC */";
    if (order != Q)
        text += " order by " + Q + direction;

    q->sql().setText(text);
    restoreParams(*q, params);
    try {
        q->close();
        q->open();
    } catch (const std::exception&) {
        showError("Erro no filtro!");
        // S still holds the text from before the click. This second open is not guarded, so if it
        // fails too, its exception goes to the caller.
        q->sql().setText(S);
        restoreParams(*q, params);
        q->close();
        q->open();
        abortSilently();
    }
}

TF_PesquisaGlobal::TF_PesquisaGlobal() : toolStrip_(this) {
    setObjectName("F_PesquisaGlobal");
    resize(560, 400);
    const SearchHeader header = buildSearchHeader(*this, toolStrip_);
    QVBoxLayout* layout = header.layout;
    B_OK = header.B_OK;
    B_Cancela = header.B_Cancela;
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };

    Panel1 = new Panel(this, "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Word_Search = new QLineEdit("%", Panel1);
    Word_Search->setObjectName("Word_Search");
    B_Pesquisa = new SpeedButton(Panel1, "B_Pesquisa", "&Pesquisar");
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->setAutoRaise(false);
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    Label1 = new QLabel("Modo de Pesquisa:", Panel1);
    Label1->setObjectName("Label1");
    RadioButton1 = new QRadioButton("Conteúdo", Panel1);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setToolTip("Considera o conteúdo do campo para executar a pesquisa");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("Iniciado por", Panel1);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setToolTip("Considera o início do campo para executar a pesquisa");
    RadioButton3 = new QRadioButton("Finalizado por", Panel1);
    RadioButton3->setObjectName("RadioButton3");
    RadioButton3->setToolTip("Considera o final do campo para executar a pesquisa");
    auto* panelLayout = new QGridLayout(Panel1);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->addWidget(Word_Search, 0, 0, 1, 4);
    panelLayout->addWidget(B_Pesquisa, 0, 4);
    panelLayout->addWidget(Label1, 1, 0);
    panelLayout->addWidget(RadioButton1, 1, 1);
    panelLayout->addWidget(RadioButton2, 1, 2);
    panelLayout->addWidget(RadioButton3, 1, 3);
    layout->addWidget(Panel1);

    DBGrid1 = createSearchGrid(this, DS_Query, [this](GridColumn& column) { DBGrid1TitleClick(column); });
    connectDispatched(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_OKClick(); });
    layout->addWidget(DBGrid1, 1);
    // The columns depend on the caller's SQL, so they are built after each open and not here.
    Query.afterOpen = [this](platform::db::Query&) { columnsFromQuery(*DBGrid1, Query); };

    // The grid's menu: the window has none of its own.
    PopupMenu1 = new PopupMenu(DBGrid1, "PopupMenu1");
    Pesquisar1 = &PopupMenu1->addItem("Pesquisar1", "&Pesquisar", QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem("N1");
    OK1 = &PopupMenu1->addItem("OK1", "OK", QKeySequence(Qt::Key_Return));
    Cancela1 = &PopupMenu1->addItem("Cancela1", "Cancela", QKeySequence(Qt::Key_Escape));
    Pesquisar1->onClick = [this] { B_PesquisaClick(); };
    OK1->onClick = [this] { B_OKClick(); };
    Cancela1->onClick = [this] { B_CancelaClick(); };
    PopupMenu2 = new PopupMenu(Panel1, "PopupMenu2");
    Pesquisar2 = &PopupMenu2->addItem("Pesquisar2", "&Localizar", QKeySequence(Qt::Key_Return));
    Pesquisar2->onClick = [this] { Pesquisar2Click(); };
    const std::pair<QWidget*, PopupMenu*> menus[] = {{DBGrid1, PopupMenu1}, {Panel1, PopupMenu2}};
    for (const auto& [owner, menu] : menus) {
        for (QAction* item : menu->actions()) {
            // Return means OK in the grid but search in the panel. Limiting each shortcut to its
            // owner and that owner's children keeps the two from clashing; adding the action to
            // the owner is what makes the shortcut work there.
            item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            owner->addAction(item);
        }
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, menu,
                [owner = owner, menu = menu](const QPoint& pos) { menu->popup(owner->mapToGlobal(pos)); });
    }
    addSearchDialogTexts(siLang_F_Pesquisa);
}

// The parameter is bound only in word-search mode, so SQL used without the panel need not contain
// WordSearch. It has to be bound before the query opens.
void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        Query.paramByName("WordSearch").setString(Word_Search->text().toStdString());
    }
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    BusyCursor busy;
    // Typing " ana " gives "%ANA%" for content, "ANA%" for beginning and "%ANA" for ending. As the
    // word is upper-cased, SQL that compares case-sensitively must upper-case the column as well.
    const std::string W(platform::trimmed(platform::upperCase(Word_Search->text().toStdString())));
    std::string pattern = "%" + W + "%";
    if (RadioButton2->isChecked())
        pattern = W + "%";
    if (RadioButton3->isChecked())
        pattern = "%" + W;
    Query.paramByName("WordSearch").setString(pattern);
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
    B_PesquisaClick();
    // With the focus in the grid, Return now triggers OK1, so a second Return confirms the current
    // row.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(GridColumn& Column) {
    OrdenaColunaGrid(*DBGrid1, Column);
}

Variant TF_PesquisaGlobal::Open() {
    // Closes the query on every way out, cancel and exceptions included. The returned value is
    // built before this runs, so the field is still readable.
    const platform::ScopeExit closeQuery{[this] { Query.close(); }};
    if (showModal() != ModalResult::Ok)
        return Variant();
    // Reached only after a confirmation: a cancelled Open leaves the previous row's values for
    // GetResults.
    Results.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        Results.push_back(Query.field(i).value());
    return Query.field(ResultField - 1).value();
}
