/*
 * Entry window for one record of a query that the caller owns. NovoRegistro, AlteraRegistro and
 * ConsultaRegistro keep that query in MainTable and show the window modally; saving and deleting
 * both go through writeCache, which applies the cached changes in one transaction. A user without
 * the update right gets a read-only window: AlteraRegistro sets SaveObjectsNow, FormActivate
 * records the controls in SavedObjects and disables them, and a later NovoRegistro restores them.
 * FormCreate must run first, since it sets the callbacks the other methods call.
 */
#include "framework/C_DetailGrid5.h"

#include <QVBoxLayout>

#include <typeinfo>

#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "framework/C_EntryGrid5.h"
#include "platform/db/Transaction.h"
#include "platform/scope/ScopeExit.h"
#include "platform/ui/DataControls.h"

using namespace platform::ui;
using platform::db::DataSetState;
using platform::db::Query;

namespace {

// The class names the read-only state looks at; a derived class is none of them.
std::string className(const QObject* object) {
    // These names choose the static_cast in restoreObjects, so a class added here needs its branch
    // there. Other classes give an empty name, which FormActivate skips.
    if (typeid(*object) == typeid(SpeedButton))
        return "TSpeedButton";
    if (typeid(*object) == typeid(MenuItem))
        return "TMenuItem";
    if (typeid(*object) == typeid(DataGrid))
        return "TDBGrid";
    return {};
}

constexpr int kYes = static_cast<int>(ModalResult::Yes);

}  // namespace

TF_DetailGrid5::TF_DetailGrid5() : toolStrip_(this) {
    setObjectName("F_DetailGrid5");
    setWindowTitle("F_DetailGrid5");
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(designFont("MS Sans Serif", 8));
    setCentredOnScreen(true);
    resize(525, 347);
    setKeyPreview(true);

    PopupMenu1 = new PopupMenu(this, "PopupMenu1");
    Novo1 = &PopupMenu1->addItem("Novo1", "&Novo", QKeySequence(Qt::Key_Insert));
    Grava1 = &PopupMenu1->addItem("Grava1", "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparatorItem("N1");
    Sair1 = &PopupMenu1->addItem("Sair1", "&Sair", QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);
    PopupMenu2 = new PopupMenu(this, "PopupMenu2");
    Adiciona1 = &PopupMenu2->addItem("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert));
    Modifica1 = &PopupMenu2->addItem("Modifica1", "&Modifica", QKeySequence(Qt::Key_Return));
    Exclui1 = &PopupMenu2->addItem("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolStrip_.Panel_ToolBar);
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    layout->addWidget(clientArea_, 1);

    toolStrip_.addSeparator("Template_Separator1", 5);
    B_Novo = new SpeedButton(toolStrip_.ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = new SpeedButton(toolStrip_.ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
    toolStrip_.add(B_Novo);
    toolStrip_.add(B_Grava);
    toolStrip_.addSeparator("Template_Separator2", 8);
    B_Sair = new SpeedButton(toolStrip_.ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    B_Novo->setGlyph(QStyle::SP_FileIcon);
    B_Grava->setGlyph(QStyle::SP_DialogSaveButton);
    B_Sair->setGlyph(QStyle::SP_DialogCloseButton);
    toolStrip_.add(B_Sair);
    B_Novo->onClick = [this] { B_NovoClick(); };
    B_Grava->onClick = [this] { B_GravaClick(); };
    B_Sair->onClick = [this] { B_SairClick(); };
    Novo1->onClick = [this] { Novo1Click(); };
    Grava1->onClick = [this] { Grava1Click(); };
    Sair1->onClick = [this] { Sair1Click(); };

    siLang_F_DetailGrid5.setCaption("B_Novo", {"&Novo", "&Nuevo", "&New"});
    siLang_F_DetailGrid5.setCaption("Novo1", {"&Novo", "&Nuevo", "&New"});
    siLang_F_DetailGrid5.setCaption("B_Sair", {"&Sair", "&Salir", "E&xit"});
    siLang_F_DetailGrid5.setCaption("Sair1", {"&Sair", "&Salir", "E&xit"});
    siLang_F_DetailGrid5.setCaption("Adiciona1", {"&Adiciona", "&Añade", "&Adds"});
    siLang_F_DetailGrid5.setCaption("Exclui1", {"&Exclui", "&Borra", "&Delete"});
    siLang_F_DetailGrid5.setString(
        "IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    siLang_F_DetailGrid5.setString("IDS_1", {"Dados alterados. Deseja gravar o registro?",
                                             "Desea gravar el registro?", "Do you save record?"});
    // Without the data module the window keeps the captions it was built with.
    if (DataModule_Library)
        siLang_F_DetailGrid5.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_DetailGrid5::FormCreate() {
    // The empty callbacks let writeCache call OnCommit without testing whether an editor has set
    // it.
    OnCommit = [](bool) {};
    OnCancel = [] {};
    OnShow = [this] { FormShow(); };
    FirstTabField = designedActiveControl;
}

void TF_DetailGrid5::FormShow() {
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::readRestrictions() {
    const UserRestrictions restrictions = readUserRestrictions();
    NO_Insert = restrictions.NO_Insert;
    NO_Update = restrictions.NO_Update;
    NO_Delete = restrictions.NO_Delete;
    B_Novo->setEnabled(!NO_Insert);
    Novo1->setEnabled(!NO_Insert);
}

// Entry 0 holds only the OnShow handler and the controls start at 1: with a count of 3, the
// handler and two controls are restored, and with 0 nothing happens. The pointers are used as
// saved, so a recorded control must still exist.
void TF_DetailGrid5::restoreObjects() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& saved = SavedObjects[static_cast<size_t>(i)];
        if (i == 0) {
            OnShow = saved.OnShow;
            continue;
        }
        if (saved.SavedClass == "TSpeedButton")
            static_cast<SpeedButton*>(saved.SavedObject)->setEnabled(saved.Enabled);
        if (saved.SavedClass == "TMenuItem")
            static_cast<MenuItem*>(saved.SavedObject)->setEnabled(saved.Enabled);
        if (saved.SavedClass == "TDBGrid")
            static_cast<DataGrid*>(saved.SavedObject)->setReadOnly(saved.ReadOnly);
    }
}

void TF_DetailGrid5::NovoRegistro(Query& MTable) {
    MainTable = &MTable;
    readRestrictions();
    // Restoring comes before the count is cleared, which would otherwise lose the record of what a
    // read-only opening had disabled.
    restoreObjects();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
    Novo();
    showModal();
    // A record still being edited when the window closes is abandoned, so the caller does not get
    // its query back in the middle of an edit.
    if (MainTable->state() == DataSetState::Edit || MainTable->state() == DataSetState::Insert)
        MainTable->cancel();
}

void TF_DetailGrid5::AlteraRegistro(Query& MTable) {
    MainTable = &MTable;
    readRestrictions();
    // A read-only opening moves the handler into SavedObjects[0]; it is taken back here so that
    // the window does not stay without it.
    if (!OnShow)
        OnShow = SavedObjects[0].OnShow;
    // Only requests the read-only state. The controls are disabled later, in FormActivate.
    SaveObjectsNow = NO_Update;
    Altera();
    showModal();
    if (MainTable->state() == DataSetState::Edit || MainTable->state() == DataSetState::Insert)
        MainTable->cancel();
}

// Shows the record with saving and inserting disabled, without changing the query's state. The
// earlier states are read from the menu items alone and given back to the buttons too, so each
// button and its item are expected to agree. The guard restores them even if showModal throws.
void TF_DetailGrid5::ConsultaRegistro(Query& MTable) {
    MainTable = &MTable;
    const bool canSave = Grava1->isEnabled(), canAddNew = Novo1->isEnabled();
    const platform::ScopeExit restore{[&] {
        B_Grava->setEnabled(canSave);
        Grava1->setEnabled(canSave);
        B_Novo->setEnabled(canAddNew);
        Novo1->setEnabled(canAddNew);
    }};
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    showModal();
}

// With Pergunta false, Retorno stands for the user's answer and must equal ModalResult::Yes for
// anything to be deleted. If the deletion fails, Cancela drops it from the cache, so it is not
// applied by a later save.
void TF_DetailGrid5::ExcluiRegistro(Query& MTable, bool Pergunta, int Retorno) {
    if (Pergunta)
        Retorno = static_cast<int>(confirm(siLang_F_DetailGrid5.string("IDS_0"), MessageButtons::YesNo));
    if (Retorno != kYes)
        return;
    MainTable = &MTable;
    writeCache([this] { MainTable->deleteRecord(); }, true, [this] { Cancela(); });
}

void TF_DetailGrid5::Novo() {
    MainTable->insert();
}

void TF_DetailGrid5::Altera() {
    MainTable->edit();
}

// After a failed save, Altera puts the record back in edit, so the user can correct it and try
// again.
void TF_DetailGrid5::Grava() {
    writeCache([this] { MainTable->post(); }, false, [this] { Altera(); });
}

// Runs the change, applies the cache and commits, or else rolls back, calls onFailure and
// rethrows. The rethrow matters to the callers: it stops B_GravaClick before it closes the window
// and B_NovoClick before it starts another record.
void TF_DetailGrid5::writeCache(const std::function<void()>& change, bool deleting,
                                const std::function<void()>& onFailure) {
    // A transaction the host or a derived editor opened is committed or rolled back here all the same.
    platform::db::Transaction transaction(MainTable->database());
    // The true in set_config limits the lock timeout to this transaction, so the session's own
    // setting returns afterwards.
    try {
        // A save waits for another session's lock at most this long, then fails whole with the
        // users' message for a held record, instead of hanging the window.
        MainTable->database().execute("select set_config('lock_timeout', '10s', true) from dual", {});
        change();
        MainTable->applyUpdates();
        // Called before the commit, so an exception from OnCommit undoes the save as well.
        OnCommit(deleting);
        transaction.commit();
    } catch (...) {
        // Rolled back first, so that what onFailure sets off sees the database as it was.
        transaction.rollback();
        onFailure();
        throw;
    }
    // The cache is settled only once the database has committed; done earlier, a failed commit
    // would leave no pending changes to retry.
    MainTable->commitUpdates();
}

void TF_DetailGrid5::Cancela() {
    MainTable->cancelUpdates();
}

// Takes the focus off the current control so that its leaving logic runs before a save or a check
// for changes. A DBEdit's handler is detached first and then called directly, so it runs once and
// its exception reaches the caller. Handler and focus are put back either way.
void TF_DetailGrid5::ExecutaOnExit() {
    QWidget* focused = activeControl();
    auto* edit = dynamic_cast<DBEdit*>(focused);
    std::function<void()> onExit;
    if (edit)
        onExit = std::exchange(edit->onExit, nullptr);
    const platform::ScopeExit restore{[&] {
        if (edit)
            edit->onExit = onExit;
        if (focused && focused->isEnabled())
            focused->setFocus(Qt::OtherFocusReason);
    }};
    setActiveControl(nullptr);
    if (onExit)
        onExit();
}

// Acts once per request: records the state of the buttons, menu items and grids, then makes them
// read-only.
void TF_DetailGrid5::FormActivate() {
    if (!SaveObjectsNow)
        return;
    if (!isVisible())
        show();
    SavedObjects[0] = TSavedObject{};
    SavedObjects[0].OnShow = std::exchange(OnShow, nullptr);
    SavedObjectsCount = 1;
    for (QObject* object : findChildren<QObject*>()) {
        // Slot 0 is taken by the handler, so indexes 1 to 512 can hold controls and the loop stops
        // when the count reaches 513.
        if (SavedObjectsCount > 512)
            break;  // the table is full; further controls stay as they are
        const std::string objectClass = className(object);
        TSavedObject entry{object, objectClass, false, false, {}};
        // B_Sair and Sair1 stay enabled, so a read-only window can still be closed.
        if ((objectClass == "TSpeedButton" && object != B_Sair) ||
            (objectClass == "TMenuItem" && object != Sair1)) {
            auto* widget = qobject_cast<QWidget*>(object);
            auto* action = qobject_cast<QAction*>(object);
            // The action is used without a null test: of the two classes let in above, the one
            // that is not a widget must be an action.
            entry.Enabled = widget ? widget->isEnabled() : action->isEnabled();
            if (widget)
                widget->setEnabled(false);
            if (action)
                action->setEnabled(false);
        } else if (objectClass == "TDBGrid") {
            auto* grid = static_cast<DataGrid*>(object);
            entry.ReadOnly = grid->readOnly();
            grid->setReadOnly(true);
        } else {
            continue;
        }
        SavedObjects[static_cast<size_t>(SavedObjectsCount++)] = std::move(entry);
    }
    // Cleared so that the next activation does not record the disabled states over the real ones.
    SaveObjectsNow = false;
}

void TF_DetailGrid5::FormClose(CloseAction& action) {
    // Without the update right there is nothing to save, so the window closes without a question.
    if (!MainTable || NO_Update)
        return;
    // The field being edited is left first, so that what its exit handler changes counts in the
    // test below.
    if (MainTable->state() == DataSetState::Edit || MainTable->state() == DataSetState::Insert)
        ExecutaOnExit();
    if (!MainTable->cachedUpdates() || !(MainTable->updatesPending() || RegistroAlterado(MainTable)))
        return;
    switch (confirm(siLang_F_DetailGrid5.string("IDS_1"), MessageButtons::YesNoCancel)) {
        case ModalResult::Yes:
            Grava();
            break;  // a failure keeps the window open
        case ModalResult::No:
            Cancela();
            break;
        // Any answer other than yes or no cancels the close and keeps the changes.
        default:
            action = CloseAction::None;
            break;
    }
}

void TF_DetailGrid5::FormKeyPress(char& key) {
    enterKeyRule(*this, key, true, false);
}

void TF_DetailGrid5::B_NovoClick() {
    ExecutaOnExit();
    Grava();
    Novo();
    // The window is already visible, so the handler is called by hand; with FormShow this returns
    // the focus to the first field for the new record.
    if (OnShow)
        OnShow();
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    // Saving before closing leaves FormClose no pending change to ask about.
    Grava();
    closeForm();
}

void TF_DetailGrid5::B_SairClick() {
    closeForm();
}

void TF_DetailGrid5::CliqueTitulo(DataGrid& grid, GridColumn& Column) {
    // A grid with no query attached ignores the click.
    if (Query* q = grid.query())
        sortByColumn(*q, Column.fieldName, "", false);
}
