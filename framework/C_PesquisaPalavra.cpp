/*
 * Builds the shared frame of the word-search dialogs and turns the user's choices into SQL. The
 * base constructor lays out the tool bar, the search panel and an empty client area; a derived
 * dialog hands its grid to placeResults and fills the column list with fillColumns. For a search,
 * replaceWhereLine reads the two lists, the word and the case option and writes the condition
 * between two comment markers in Query's text; the derived dialog then reopens Query. OK and
 * Cancel act by setting the modal result.
 */
#include "framework/C_PesquisaPalavra.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "frame/U_Datamodule_Library.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

using namespace platform::ui;
using platform::db::Query;

namespace {

constexpr const char* kWhereMarker = "/* Clausula WHERE */";
constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";

// Returns the last line holding the marker, or -1. The dialogs put their markers below the
// caller's SQL, so a copy inside that SQL is passed over.
int lastLineWith(const Query& q, const char* marker) {
    int found = -1;
    for (int i = 0; i < q.sql().count(); ++i)
        if (q.sql()[i].find(marker) != std::string::npos)
            found = i;
    return found;
}

}  // namespace

// Builds the right-hand side of a comparison. Three operator names become LIKE patterns: Contendo
// with " silva " gives LIKE '%silva%'. Other operator text is used as it stands, with the value as
// quoted text: = with 10 gives = '10'. An empty word under Contendo gives LIKE '%%', which matches
// any non-null text.
std::string Predicado(const std::string& operador, const std::string& valor) {
    const std::string word(platform::trimmed(valor));
    if (operador == "Contendo")
        return "LIKE " + platform::quoted("%" + word + "%", '\'') + " ";
    if (operador == "Iniciado")
        return "LIKE " + platform::quoted(word + "%", '\'') + " ";
    if (operador == "Finalizado")
        return "LIKE " + platform::quoted("%" + word, '\'') + " ";
    return operador + " " + platform::quoted(word, '\'') + " ";
}

// Loads captions and hints in the order Portuguese, Spanish, English, keyed by control name. One
// table serves the different dialogs, so it names controls that a given dialog does not have.
void addSearchDialogTexts(TranslationComponent& texts) {
    const std::pair<const char*, TranslationComponent::Texts> captions[] = {
        {"B_OK", {"&OK", "&OK", "&OK"}},
        {"OK1", {"OK", "OK", "OK"}},
        {"B_Cancela", {"&Cancela", "&Cancela", "&Cancel"}},
        {"Cancela1", {"Cancela", "Cancela", "Cancel"}},
        {"B_Pesquisa", {"&Pesquisar", "&Buscar", "&Search"}},
        {"Pesquisar1", {"&Pesquisar", "&Buscar", "&Search"}},
        {"Pesquisar2", {"&Localizar", "&Localizar", "&Find"}},
        {"B_Localiza", {"&Localizar", "&Localizar", "&Find"}},
        {"Localizar1", {"&Localizar", "&Localizar", "&Find"}},
        {"Label1", {"Modo de Pesquisa:", "Modo de búsqueda:", "Search mode:"}},
        {"RadioButton1", {"Conteúdo", "Contenido", "Contains"}},
        {"RadioButton2", {"Iniciado por", "Empieza por", "Starts with"}},
        {"RadioButton3", {"Finalizado por", "Termina en", "Ends with"}},
        {"RadioMaiuscula", {"&Maiúsculas", "&Mayúsculas", "&Upper case"}},
        {"RadioMinuscula", {"Mi&núsculas", "Mi&núsculas", "&Lower case"}},
        {"RadioIdentico", {"&Idêntico", "&Idéntico", "&Exact"}},
        {"chkAtivos", {"Ativos", "Activos", "Active"}},
        {"chkInativos", {"Inativos", "Inactivos", "Inactive"}},
        {"b_SelecionarTodos", {"Todos", "Todos", "All"}},
        {"b_DesmarcarTodos", {"Nenhum", "Ninguno", "None"}},
        {"b_InverterSelecao", {"Inverter", "Invertir", "Invert"}},
    };
    for (const auto& [name, caption] : captions)
        texts.setCaption(name, caption);
    const std::pair<const char*, TranslationComponent::Texts> hints[] = {
        {"RadioButton1",
         {"Considera o conteúdo do campo para executar a pesquisa",
          "Considera el contenido del campo para buscar", "Searches the whole content of the field"}},
        {"RadioButton2",
         {"Considera o início do campo para executar a pesquisa", "Considera el inicio del campo para buscar",
          "Searches the start of the field"}},
        {"RadioButton3",
         {"Considera o final do campo para executar a pesquisa", "Considera el final del campo para buscar",
          "Searches the end of the field"}},
        {"B_Localiza", {"Localiza um registro", "Busca un registro", "Finds a record"}},
        {"b_SelecionarTodos", {"Selecionar Todos", "Seleccionar todos", "Select all"}},
        {"b_DesmarcarTodos", {"Desmarcar Todos", "Desmarcar todos", "Clear all"}},
        {"b_InverterSelecao", {"Inverter Seleção", "Invertir selección", "Invert the selection"}},
    };
    for (const auto& [name, hint] : hints)
        texts.setHint(name, hint);
    // A caller may title the dialog itself; only the default title is translated.
    static const TranslationComponent::Texts kTitles = {"Pesquisa ", "Búsqueda ", "Search "};
    // language counts from 1, so 3 picks "Search ". Comparing with all three defaults lets the
    // title change again after a first switch, while a title such as "Clientes" stays. The handler
    // keeps a reference to texts, which must outlive it.
    texts.onTranslate([&texts](int language) {
        QWidget* dialog = texts.window();
        if (dialog &&
            std::find(kTitles.begin(), kTitles.end(), dialog->windowTitle().toStdString()) != kTitles.end())
            dialog->setWindowTitle(QString::fromStdString(kTitles[static_cast<std::size_t>(language - 1)]));
    });
    if (DataModule_Library)
        texts.bind(DataModule_Library->siLangDispatcher_Main);
}

SearchHeader buildSearchHeader(QWidget& window, ToolStrip& toolStrip) {
    // Must stay equal to an entry of kTitles, trailing space included, or the title is no longer
    // translated.
    window.setWindowTitle("Pesquisa ");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolStrip.Panel_ToolBar);
    auto* okButton = new SpeedButton(toolStrip.ToolBar1, "B_OK", "&OK");
    auto* cancelButton = new SpeedButton(toolStrip.ToolBar1, "B_Cancela", "&Cancela");
    okButton->setGlyph(QStyle::SP_DialogOkButton);
    cancelButton->setGlyph(QStyle::SP_DialogCancelButton);
    toolStrip.addSeparator("Panel_Separator_1", 5);
    toolStrip.add(okButton);
    toolStrip.add(cancelButton);
    return {layout, okButton, cancelButton};
}

DataGrid* createSearchGrid(QWidget* parent, platform::db::DataSource& source,
                           std::function<void(GridColumn&)> titleClick) {
    auto* dataGrid = new DataGrid(parent, "DBGrid1");
    QFont titleFont = dataGrid->horizontalHeader()->font();
    titleFont.setBold(true);
    dataGrid->horizontalHeader()->setFont(titleFont);
    dataGrid->setDataSource(&source);
    dataGrid->setReadOnly(true);
    dataGrid->onTitleClick = std::move(titleClick);
    return dataGrid;
}

void columnsFromQuery(DataGrid& dataGrid, const Query& query) {
    dataGrid.columns().clear();
    for (int i = 0; i < query.fieldCount(); ++i) {
        const std::string& fieldName = query.field(i).fieldName();
        dataGrid.columns().push_back({fieldName, fieldName, QString::fromStdString(fieldName)});
    }
    // The model has to announce the new columns before their contents can be measured.
    dataGrid.model()->stateChanged();
    dataGrid.resizeColumnsToContents();
    for (int i = 0; i < static_cast<int>(dataGrid.columns().size()); ++i) {
        // Adds 8 pixels of room, then keeps the width within 50 to 320: a measured 30 becomes 50,
        // 100 becomes 108 and 400 becomes 320. It is stored in both the column record and the view
        // so that they agree.
        const int width = std::clamp(dataGrid.columnWidth(i) + 8, 50, 320);
        dataGrid.columns()[i].width = width;
        dataGrid.setColumnWidth(i, width);
    }
}

TF_PesquisaPalavra::TF_PesquisaPalavra(const char* name, const OperatorList& operators) : toolStrip_(this) {
    setObjectName(name);
    resize(620, 430);
    const SearchHeader header = buildSearchHeader(*this, toolStrip_);
    QVBoxLayout* layout = header.layout;
    B_OK = header.B_OK;
    B_Cancela = header.B_Cancela;
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };

    Panel1 = new Panel(this, "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    markFocus(*ComboBox1);
    ComboBox1->setMinimumWidth(150);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName("ComboBox2");
    markFocus(*ComboBox2);
    // The item text itself is read back by replaceWhereLine and passed to Predicado, so
    // translating or renaming an item changes the SQL it produces.
    for (const char* item : operators)
        ComboBox2->addItem(item);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    // The three buttons share Panel1 as parent, which makes Qt treat them as one exclusive group.
    RadioMaiuscula = new QRadioButton("&Maiúsculas", Panel1);
    RadioMaiuscula->setObjectName("RadioMaiuscula");
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton("Mi&núsculas", Panel1);
    RadioMinuscula->setObjectName("RadioMinuscula");
    RadioIdentico = new QRadioButton("&Idêntico", Panel1);
    RadioIdentico->setObjectName("RadioIdentico");
    auto* panelLayout = new QGridLayout(Panel1);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->addWidget(ComboBox1, 0, 0);
    panelLayout->addWidget(ComboBox2, 0, 1);
    panelLayout->addWidget(Word_Search, 0, 2);
    auto* caseRow = new QHBoxLayout;
    caseRow->addWidget(RadioMaiuscula);
    caseRow->addWidget(RadioMinuscula);
    caseRow->addWidget(RadioIdentico);
    caseRow->addStretch();
    panelLayout->addLayout(caseRow, 1, 0, 1, 3);
    panelLayout->setColumnStretch(2, 1);
    layout->addWidget(Panel1);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    layout->addWidget(clientArea_, 1);

    PopupMenu1 = new PopupMenu(this, "PopupMenu1");
    Pesquisar1 = &PopupMenu1->addItem("Pesquisar1", "&Pesquisar", QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem("N1");
    OK1 = &PopupMenu1->addItem("OK1", "OK", QKeySequence(Qt::Key_Return));
    Cancela1 = &PopupMenu1->addItem("Cancela1", "Cancela", QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);
    OK1->onClick = [this] { B_OKClick(); };
    Cancela1->onClick = [this] { B_CancelaClick(); };
}

// Puts the derived dialog's grid into the client area and makes it the place where a row is
// confirmed. It creates the client area's layout, so it must run once per dialog and before
// anything else is added to that layout.
void TF_PesquisaPalavra::placeResults(QAbstractItemView* grid, std::function<void()> onDoubleClick) {
    results_ = grid;
    connectDispatched(grid, &QAbstractItemView::doubleClicked, this, std::move(onDoubleClick));
    // OK1 moves from the whole dialog to the grid, so Return confirms only while the grid has
    // focus. Left on the dialog, it would clash with the Return shortcut that starts a search, and
    // Qt triggers neither action when a shortcut is ambiguous.
    removeAction(OK1);
    grid->addAction(OK1);
    OK1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, PopupMenu1,
            [this, grid](const QPoint& pos) { PopupMenu1->popup(grid->mapToGlobal(pos)); });
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
}

WordSearchWithLocate::WordSearchWithLocate(const char* name, const OperatorList& operators)
    : TF_PesquisaPalavra(name, operators) {
    B_Localiza = new SpeedButton(toolStrip_.ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
    toolStrip_.add(B_Localiza);
    // Disabled until Word_SearchChange sees text. The menu item and the Return shortcut call
    // B_LocalizaClick without the button, so a search with an empty word can still run.
    B_Localiza->setEnabled(false);
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    Pesquisar1->setText("&Localizar");
    Pesquisar1->onClick = [this] { B_LocalizaClick(); };
    connectDispatched(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    PopupMenu2 = new PopupMenu(Word_Search, "PopupMenu2");
    Localizar1 = &PopupMenu2->addItem("Localizar1", "Localizar", QKeySequence(Qt::Key_Return));
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar1);
    Localizar1->onClick = [this] { Localizar1Click(); };
}

void WordSearchWithLocate::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void WordSearchWithLocate::Localizar1Click() {
    B_LocalizaClick();
    // With focus in the results, the next Return reaches OK1 and confirms the current row.
    results()->setFocus();
}

void TF_PesquisaPalavra::B_OKClick() {
    setModalResult(ModalResult::Ok);
}

void TF_PesquisaPalavra::B_CancelaClick() {
    setModalResult(ModalResult::Cancel);
}

// Confirms a search that found exactly one row. No rows leaves the dialog open for another word;
// two or more put the cursor on the first and leave the choice to the user.
void TF_PesquisaPalavra::acceptSingleRow() {
    if (Query.isEmpty())
        return;
    Query.first();
    if (Query.recordCount() == 1)
        B_OKClick();
}

void TF_PesquisaPalavra::showSearch(bool visible) {
    Panel1->setVisible(visible);
    // Hiding the panel does not stop the F3 shortcut, so its menu item is disabled with it.
    Pesquisar1->setEnabled(visible);
}

void TF_PesquisaPalavra::fillColumns(const std::vector<std::string>& fieldNames, int DefaultField,
                                     int DefaultOperator) {
    ComboBox1->clear();
    for (const std::string& column : fieldNames)
        ComboBox1->addItem(QString::fromStdString(column));
    // Defaults count from 1. With 5 columns, 2 selects index 1, while 6 or 0 gives -1, which in Qt
    // means no selection.
    ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
    ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
}

void TF_PesquisaPalavra::replaceWhereLine() {
    const int where = lastLineWith(Query, kWhereMarker);
    const int orderBy = lastLineWith(Query, kOrderByMarker);
    std::vector<std::string> lines = Query.sql().lines();
    // Cuts from the WHERE marker up to, but not including, the ORDER BY marker, so the previous
    // condition goes with its marker. If no ORDER BY marker follows, only the WHERE marker line
    // goes.
    if (where >= 0)
        lines.erase(lines.begin() + where, lines.begin() + (orderBy > where ? orderBy : where + 1));

    const std::string column = platform::quoted(ComboBox1->currentText().toStdString(), '"');
    std::string word = Word_Search->text().toStdString();
    std::string expression = column;
    // Both sides of the comparison are put in the same case. For NOME, Contendo and silva the line
    // becomes WHERE Upper("NOME") LIKE '%SILVA%'; with RadioIdentico both stay as they are.
    if (RadioMaiuscula->isChecked()) {
        word = platform::upperCase(word);  // accented letters stay as typed
        expression = "Upper(" + column + ")";
    } else if (RadioMinuscula->isChecked()) {
        word = platform::lowerCase(word);
        expression = "Lower(" + column + ")";
    }
    const std::string whereLine =
        "WHERE " + expression + " " + Predicado(ComboBox2->currentText().toStdString(), word);
    const int insertAt = where >= 0 ? where : orderBy >= 0 ? orderBy : static_cast<int>(lines.size());
    const auto position = lines.begin() + insertAt;
    // The marker is written back first so that the next search finds and replaces this condition.
    // With markers at indexes 3 and 4, the condition takes 4 and ORDER BY moves to 5; the next
    // search cuts 3 and 4 again.
    lines.insert(lines.insert(position, kWhereMarker) + 1, whereLine);
    Query.sql().assign(lines);
}
