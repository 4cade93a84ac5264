#pragma once

#include <array>
#include <functional>
#include <string>

#include "framework/C_Global_Form5.h"
#include "platform/db/Query.h"
#include "platform/grid/Grids.h"
#include "platform/language/Language.h"

// One control put into the read-only state, and what it was before.
struct TSavedObject {
    QObject* SavedObject = nullptr;
    std::string SavedClass;  // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow;  // entry 0 only: the window's show handler, set aside
};
using TSavedObjects = std::array<TSavedObject, 513>;

// The record editor: the modal window in which one row of a browse window's main query is created,
// changed, viewed or deleted. It works on the browse window's query and writes its cache inside one
// database transaction.
class TF_DetailGrid5 : public platform::ui::Form {
  public:
    TF_DetailGrid5();

    platform::ui::PopupMenu* PopupMenu1;
    platform::ui::MenuItem *Novo1, *Grava1, *Sair1;
    platform::ui::PopupMenu* PopupMenu2;
    platform::ui::MenuItem *Adiciona1, *Modifica1, *Exclui1;
    platform::ui::SpeedButton *B_Novo, *B_Grava, *B_Sair;
    platform::ui::TranslationComponent siLang_F_DetailGrid5{this};

    platform::db::Query* MainTable = nullptr;
    QWidget* FirstTabField = nullptr;
    std::function<void(bool deleting)> OnCommit;
    std::function<void()> OnCancel;
    std::function<void()> OnShow;  // the show handler; a read-only activation sets it aside
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

    void NovoRegistro(platform::db::Query& MTable);
    void AlteraRegistro(platform::db::Query& MTable);
    void ConsultaRegistro(platform::db::Query& MTable);
    void ExcluiRegistro(platform::db::Query& MTable, bool Pergunta, int Retorno);
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    void CliqueTitulo(platform::ui::DataGrid& grid, platform::ui::GridColumn& Column);

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormClose(platform::ui::CloseAction& action);
    virtual void FormKeyPress(char& key);
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click() { B_Novo->runClickHandler(); }
    virtual void Grava1Click() { B_Grava->runClickHandler(); }
    virtual void Sair1Click() { B_Sair->runClickHandler(); }

    int savedObjectsCount() const { return SavedObjectsCount; }

  protected:
    void onCreate() override { FormCreate(); }
    void onShow() override {
        if (OnShow)
            OnShow();
    }
    void onActivate() override { FormActivate(); }
    void onClose(platform::ui::CloseAction& action) override { FormClose(action); }
    void onKeyPress(char& key) override { FormKeyPress(key); }

    QWidget* clientArea() const { return clientArea_; }
    // The control that has the focus when the window opens, set by the derived editor's layout.
    QWidget* designedActiveControl = nullptr;

  private:
    void readRestrictions();
    // Makes the change, writes the cache and runs OnCommit inside one transaction, then commits and
    // clears the cache; on failure rolls back, runs onFailure and raises again.
    void writeCache(const std::function<void()>& change, bool deleting,
                    const std::function<void()>& onFailure);
    void restoreObjects();

    ToolStrip toolStrip_;
    QWidget* clientArea_;
    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};
