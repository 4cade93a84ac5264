/*
 * Runs a browse window over one main query: it builds the toolbar, popup menu and captions, reads
 * the user's restrictions, opens the query and keeps the buttons in step with its rows. The
 * constructor only wires things up; FormShow loads the restrictions before it opens MainTable,
 * whose open, post and delete events lead back to Ativa_Desativa_Botoes. Filtering goes through a
 * temporary TF_FiltroGlobal2, and accepted criteria are kept in Q_Criterio_Filtro2 so that the
 * next filter starts from them.
 */
#include "framework/C_EntryGrid5.h"

#include <QShortcut>
#include <QVBoxLayout>

#include "frame/U_Datamodule_Library.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/U_Listagem5.h"
#include "platform/scope/ScopeExit.h"
#include "platform/ui/Application.h"

using namespace platform::ui;
using platform::db::Query;

// NVL turns an unset restriction into 0, which means allowed. Only a value of exactly 1 restricts;
// 2 would not. The returned values fill UserRestrictions by position, so their order must stay
// insert, update, delete.
UserRestrictions readUserRestrictions() {
    Query q;
    q.sql().add(
        "SELECT NVL(kravo.pkg_kravo.get_NO_INSERT,0) NO_INSERT, NVL(kravo.pkg_kravo.get_NO_UPDATE,0) "
        "NO_UPDATE, "
        "NVL(kravo.pkg_kravo.get_NO_DELETE,0) NO_DELETE from DUAL");
    q.open();
    return {q.fieldByName("NO_INSERT").asFloat() == 1, q.fieldByName("NO_UPDATE").asFloat() == 1,
            q.fieldByName("NO_DELETE").asFloat() == 1};
}

TF_EntryGrid5::TF_EntryGrid5() : toolStrip_(this) {
    setObjectName("F_EntryGrid5");
    setWindowTitle("EntryGrid5");
    setFont(designFont("MS Sans Serif", 8));
    setCentredOnScreen(true);

    // F5 reads the list again, as "Localiza" does.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connectDispatched(refresh, &QShortcut::activated, this, [this] { B_LocalizaClick(); });

    PopupMenu1 = new PopupMenu(this, "PopupMenu1");
    Novo1 = &PopupMenu1->addItem("Novo1", "&Novo", QKeySequence(Qt::Key_Insert));
    Altera1 = &PopupMenu1->addItem("Altera1", "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = &PopupMenu1->addItem("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenu1->addSeparatorItem("N1");
    Filtro1 = &PopupMenu1->addItem("Filtro1", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = &PopupMenu1->addItem("Imprime1", "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparatorItem("N2");
    Sair1 = &PopupMenu1->addItem("Sair1", "&Sair", QKeySequence(Qt::ALT | Qt::Key_F4));
    setPopupMenu(PopupMenu1);

    Template_Panel1 = new Panel(this, "Template_Panel1");
    Template_Panel1->setFixedHeight(41);
    auto* templateLayout = new QVBoxLayout(Template_Panel1);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    templateLayout->addWidget(toolStrip_.Panel_ToolBar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Template_Panel1);
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    layout->addWidget(clientArea_, 1);

    auto button = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new SpeedButton(toolStrip_.ToolBar1, name, caption, hint);
        b->setMinimumWidth(65);
        return b;
    };
    // The order of the add calls sets the order on the strip, not the order in which the buttons
    // were created above.
    toolStrip_.addSeparator("Template_Separator1", 5);
    B_Novo = button("B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = button("B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = button("B_Exclui", "&Exclui", "Exclui o registro corrente");
    B_Localiza = button("B_Localiza", "&Localiza", "Localiza um registro");
    B_Pesquisa_Principal = button("B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro");
    B_Filtro = button("B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = button("B_Print", "&Imprime", "Imprime relatório de conferência");
    B_Sair = button("B_Sair", "&Sair", "Fechar a janela");
    B_Novo->setGlyph(QStyle::SP_FileIcon);
    B_Exclui->setGlyph(QStyle::SP_TrashIcon);
    B_Sair->setGlyph(QStyle::SP_DialogCloseButton);
    for (SpeedButton* b : {B_Novo, B_Altera, B_Exclui})
        toolStrip_.add(b);
    toolStrip_.addSeparator("Template_Separator2", 8);
    for (SpeedButton* b : {B_Localiza, B_Pesquisa_Principal, B_Filtro, B_Print})
        toolStrip_.add(b);
    toolStrip_.addSeparator("Template_Separator3", 8);
    toolStrip_.add(B_Sair);
    // Hidden by default. It gets no click handler, menu item or translated caption here, so a
    // derived window that shows it has to provide them.
    B_Pesquisa_Principal->setVisible(false);

    // These lambdas call virtual methods, so an override in the derived window takes effect
    // without assigning onClick again. B_Novo is left out: New has no virtual method here, and the
    // derived window sets its onClick itself.
    B_Altera->onClick = [this] { B_AlteraClick(); };
    B_Exclui->onClick = [this] { B_ExcluiClick(); };
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    B_Print->onClick = [this] { B_PrintClick(); };
    B_Filtro->onClick = [this] { B_FiltroClick(); };
    B_Sair->onClick = [this] { B_SairClick(); };
    // Each menu item clicks its button, whatever the button's state; a hidden button's item is gone.
    const std::pair<MenuItem*, SpeedButton*> itemButtons[] = {{Novo1, B_Novo},     {Altera1, B_Altera},
                                                              {Exclui1, B_Exclui}, {Filtro1, B_Filtro},
                                                              {Imprime1, B_Print}, {Sair1, B_Sair}};
    for (const auto& [item, b] : itemButtons)
        item->follow(*b);

    // Edits stay in the query's cache, with UPD_MainTable as the update object, until they are
    // applied. The three events go through virtual methods; an override that does not call
    // Ativa_Desativa_Botoes leaves the buttons as they were after that event.
    MainTable.setCachedUpdates(true);
    MainTable.setUpdateObject(&UPD_MainTable);
    MainTable.afterOpen = [this](Query&) { MainTableAfterOpen(); };
    MainTable.afterPost = [this](Query&) { MainTableAfterPost(); };
    MainTable.afterDelete = [this](Query&) { MainTableAfterDelete(); };

    // Gives this query the same five columns, in the same order, as the filter window's
    // Q_Criterio. copyCriteria relies on that, because it copies by field index.
    prepareCriteria(Q_Criterio_Filtro2, Upd_Criterio);

    // The keys are the object names given above and must change with them. The texts come in the
    // order Portuguese, Spanish, English.
    const std::pair<const char*, TranslationComponent::Texts> captions[] = {
        {"B_Novo", {"&Novo", "&Nuevo", "&New"}},
        {"Novo1", {"&Novo", "&Nuevo", "&New"}},
        {"B_Altera", {"&Altera", "&Edita", "&Edit"}},
        {"Altera1", {"&Altera", "&Edita", "&Edit"}},
        {"B_Exclui", {"&Exclui", "&Borra", "&Delete"}},
        {"Exclui1", {"&Exclui", "&Borra", "&Delete"}},
        {"B_Localiza", {"&Localiza", "En&contra", "&Find"}},
        {"B_Filtro", {"&Filtro", "&Filtro", "&Filter"}},
        {"Filtro1", {"&Filtro", "&Filtro", "&Filter"}},
        {"B_Print", {"&Imprime", "&Imprime", "&Print"}},
        {"Imprime1", {"&Imprime", "&Imprime", "&Print"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
    };
    for (const auto& [name, texts] : captions)
        siLang_F_EntryGrid5.setCaption(name, texts);
    // The trailing space matters: B_PrintClick appends the window title directly, giving for
    // example "Listagem EntryGrid5".
    siLang_F_EntryGrid5.setString("IDS_0", {"Listagem ", "Listado ", "Report "});
    if (DataModule_Library)
        siLang_F_EntryGrid5.bind(DataModule_Library->siLangDispatcher_Main);
}

// Closes the list even if a derived window overrides FormDestroy without closing it. The derived
// part is already destroyed here, so a virtual call reached from this close would run this class's
// version.
TF_EntryGrid5::~TF_EntryGrid5() {
    MainTable.close();
}

// The restrictions must be read before MainTable opens, because its afterOpen event already sets
// the buttons from them; read later, they would still hold their initial false, meaning allowed.
// processMessages lets pending events such as painting run before the queries. The last call sets
// the buttons even when MainTableAfterOpen is overridden.
void TF_EntryGrid5::FormShow() {
    Q_Criterio_Filtro2.open();
    Application::instance().processMessages();
    const UserRestrictions restrictions = readUserRestrictions();
    NO_Insert = restrictions.NO_Insert;
    NO_Update = restrictions.NO_Update;
    NO_Delete = restrictions.NO_Delete;
    MainTable.open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    auto set = [](SpeedButton* b, bool enabled) {
        // isVisibleTo asks whether the button itself was hidden, so it also works while the window
        // is not yet on screen, where isVisible would return false. A hidden button keeps its
        // enabled state.
        if (b->isVisibleTo(b->parentWidget()))
            b->setEnabled(enabled);
    };
    set(B_Novo, !NO_Insert);
    const bool hasRows = MainTable.active() && !MainTable.isEmpty();
    set(B_Altera, hasRows);
    set(B_Print, hasRows);
    set(B_Exclui, hasRows && !NO_Delete);
    // Copied from the buttons once those are settled, so the menu cannot offer what the toolbar
    // refuses.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

// Drops the remembered criteria. Their query selects no rows, so the next FormShow starts with an
// empty list.
void TF_EntryGrid5::FormClose(CloseAction&) {
    Q_Criterio_Filtro2.close();
}

void TF_EntryGrid5::FormDestroy() {
    MainTable.close();
}

void TF_EntryGrid5::FormKeyPress(char& key) {
    enterKeyRule(*this, key, false, false);
}

void TF_EntryGrid5::B_LocalizaClick() {
    setActiveControl(nullptr);
}

namespace {

// The target's rows become copies of the source's, field by field in index order.
void copyCriteria(Query& source, Query& target) {
    // Reopening empties the target, since its SQL selects no rows. If the source is closed, the
    // target is left open and empty. The loop leaves the source past its last row, so a caller
    // that needs a current row must position it again.
    target.close();
    target.open();
    if (!source.active())
        return;
    for (source.first(); !source.eof(); source.next()) {
        target.append();
        // Overwrites the defaults that the filter window's onNewRecord puts into an appended row.
        for (int i = 0; i < target.fieldCount(); ++i)
            target.field(i).setValue(source.field(i).value());
        target.post();
    }
}

}  // namespace

// The criteria are copied in before the dialog and copied back only when Filtro set OK, so a
// cancelled or refused filter leaves the remembered ones as they were. clearGlobal is declared
// after filterWindow and therefore runs first, also on an exception, so the pointer never outlives
// the window.
void TF_EntryGrid5::B_FiltroClick() {
    TF_FiltroGlobal2 filterWindow;
    F_FiltroGlobal2 = &filterWindow;
    const platform::ScopeExit clearGlobal{[this] { F_FiltroGlobal2 = nullptr; }};
    copyCriteria(Q_Criterio_Filtro2, filterWindow.Q_Criterio);
    filterWindow.Filtro(MainTable);
    if (filterWindow.OK)
        copyCriteria(filterWindow.Q_Criterio, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_SairClick() {
    closeForm();
}

// The empty direction leaves the choice of order to sortByColumn. A grid without a query is
// ignored.
void TF_EntryGrid5::CliqueTitulo(DataGrid& grid, GridColumn& Column) {
    if (Query* q = grid.query())
        sortByColumn(*q, Column.fieldName, "", true);
}

// Works on the column the grid reports as pressed, not on the parameter, and does nothing if there
// is none. An ascending column turns to DESC; a descending or unsorted one turns to ASC. The new
// state is stored in the column so that the next click reverses it.
void TF_EntryGrid5::CliqueTituloCxGrid(GridTableView& pGrid, GridColumn&) {
    GridColumn* column = pGrid.pressedColumn();
    Query* q = pGrid.query();
    if (!column || !q)
        return;
    const std::string direction = column->sortOrder == SortOrder::Ascending ? "DESC" : "ASC";
    column->sortOrder = direction == "DESC" ? SortOrder::Descending : SortOrder::Ascending;
    sortByColumn(*q, column->fieldName, direction, true);
}

void TF_EntryGrid5::B_PrintClick() {
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    TF_Listagem5 listing;
    // Grid wins over cxGridTV, and cxGridTV over cxGridBandTV. The check above guarantees that the
    // last dereference has a grid.
    if (Grid)
        listing.CriaRelatorio(*Grid);
    else
        listing.CriaRelatorio(cxGridTV ? *cxGridTV : *cxGridBandTV);
    listing.QRLabel1->caption = QString::fromStdString(siLang_F_EntryGrid5.string("IDS_0")) + windowTitle();
    listing.preview();
}
