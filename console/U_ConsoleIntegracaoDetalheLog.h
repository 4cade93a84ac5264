#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "apiclient/U_QuilloryAPI.h"
#include "console/BulkResend.h"
#include "console/LiveUpdates.h"
#include "console/LogFilter.h"
#include "frame/U_Datamodule_Library.h"
#include "framework/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/MasterDetailGrid.h"
#include "platform/language/Language.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/WaitingPanel.h"
#include "platform/ui/WorkProgress.h"

class TF_ConsoleIntegracaoDetalheLogJson;

// The integration log of the console's current resource: entries filtered by period, situation and
// company, marked and run again through the resource's resolution procedure and the REST client.
class TF_ConsoleIntegracaoDetalheLog : public TF_Single_Form5 {
  public:
    TF_ConsoleIntegracaoDetalheLog();
    ~TF_ConsoleIntegracaoDetalheLog() override;

    std::unique_ptr<tQuilloryApi> quilloryAPI;

    platform::db::Query Q_Log{kReadDatabaseAlias};
    platform::db::UpdateSql UPD_Log;
    platform::db::DataSource DS_Log{&Q_Log};
    platform::db::Query Q_Log_Item{kReadDatabaseAlias};
    platform::db::UpdateSql Upd_Log_Item;
    platform::db::DataSource DS_Log_Item{&Q_Log_Item};
    platform::db::Query Q_Datas{"data_base"};
    platform::db::Query Q_Empresa{kReadDatabaseAlias};
    platform::db::DataSource DS_Empresa{&Q_Empresa};
    // What ties the listed entries to others: read with the search, one row per tied entry.
    platform::db::Query Q_Vinculos{kReadDatabaseAlias};
    // The entries tied to one entry, read when the user follows it.
    platform::db::Query Q_Vinculados{kReadDatabaseAlias};
    // How many entries a search finds when they fill the window's page.
    platform::db::Query Q_Total{kReadDatabaseAlias};

    // The window lists the newest entries a page at a time, up to a bound, and counts those it does
    // not list exactly up to a bound of its own.
    static constexpr int kPageSize = 2000;
    static constexpr int kMaxEntries = 10000;
    static constexpr int kExactCountLimit = 100000;

    platform::ui::SpeedButton *b_Executar, *B_Localiza;
    platform::ui::SpeedButton *b_PreVisualizar, *b_ExportarCsv;
    platform::ui::Panel *ToolButton1, *ToolButton2, *ToolButton3;
    platform::ui::Panel *Panel1, *pnlEmpresa, *pnlFiltros, *PNLHorario, *PNLData;
    platform::ui::LookupComboBox* ComboEmpresa;
    QComboBox* combo_periodos;
    QRadioButton *rbSituacaoErro, *rbSituacaoOK, *RbSituacaoTodos;
    QLineEdit *edtHorarioInicial, *edtHorarioFinal, *edtDataInicial, *edtDataFinal;
    // Beside the filters: a key, or its beginning, searched in the resource's whole log.
    platform::ui::Panel* pnlChave;
    QLineEdit* edtChave;
    platform::ui::SpeedButton* b_LocalizarChave;
    // Beside it: a text inside the documents sent and received over the period, with the filters.
    QLineEdit* edtTexto;
    platform::ui::SpeedButton* b_LocalizarTexto;
    // The entries, and nested in them, hidden until a resource logs them, the sub-items.
    platform::ui::MasterDetailGrid* grid_log;
    platform::ui::GridLevel *view_log, *view_log_item;
    platform::ui::GridNavigator* view_logNavigator;
    platform::ui::Panel *Panel4, *pnIntegracaoErro, *pnIntegracaoAjustada;
    platform::ui::SpeedButton *b_SelecionarTodos, *b_DesmarcarTodos;
    platform::ui::WaitingPanel* pnlAguarde;
    // Re-running marked entries: which one runs, and "Cancelar".
    platform::ui::WorkProgress* pnlProgresso;
    // Under the grid: where following a tie led, and the command that gives back the user's filter.
    platform::ui::Panel* pnlVinculo;
    QLabel* lblVinculo;
    platform::ui::SpeedButton* b_RestaurarFiltro;
    // Under the grid when a search finds more than it lists: how many, and the next page.
    platform::ui::Panel* pnlLimite;
    QLabel* lblLimite;
    platform::ui::SpeedButton* b_CarregarMais;
    // Under the grid when entries that match the search were written since it ran: how many, which
    // F5 lists.
    platform::ui::Panel* pnlNovas;
    QLabel* lblNovas;
    platform::db::Query Q_Novas{kReadDatabaseAlias};
    // Under the grid after "E&xecutar", until the next search: what the re-send did.
    platform::ui::Panel* pnlReenvio;
    QLabel* lblReenvio;
    platform::ui::SpeedButton *b_VerReenvio, *b_CopiarReenvio;
    platform::ui::TranslationComponent siLang_F_ConsoleIntegracaoDetalheLog{this};

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    virtual void combo_periodosCloseUp();
    virtual void B_LocalizaClick();
    virtual void b_SelecionarTodosClick();
    virtual void b_DesmarcarTodosClick();
    virtual void b_ExecutarClick();
    virtual void view_logCustomDrawCell(const platform::ui::GridColumn& column, int row,
                                        platform::ui::CellStyle& style);
    virtual void view_log_itemCustomDrawCell(const platform::ui::GridColumn& column, int row,
                                             platform::ui::CellStyle& style);
    virtual void view_logJSON_ENVIOPropertiesInitPopup();
    // What a re-send of the current entry would send now, beside what it sent.
    virtual void b_PreVisualizarClick();
    virtual void b_ExportarCsvClick();
    // "Abrir" in the pop-up of "Arquivo (Retorno)": the whole answer in the JSON window.
    virtual void view_logJSON_RETORNOAbrir();
    // Double click on "Id Resolve" or Ctrl+Enter: from the current entry to the entry whose
    // resolution settled it, to the failed entries it settled, or to its attempts.
    virtual void followLink();
    virtual void b_RestaurarFiltroClick();
    virtual void b_LocalizarChaveClick();
    virtual void b_LocalizarTextoClick();
    virtual void b_VerReenvioClick();
    virtual void b_CopiarReenvioClick();
    virtual void b_CarregarMaisClick();
    // F5: the last search again, the marks kept on the rows still listed.
    virtual void refreshKeepingMarks();
    // How many entries matching the last search were written since it ran, as the window says.
    long long newEntryCount() const { return newEntries_; }
    // How many entries the last search found: exact up to kExactCountLimit, above it that plus one.
    long long foundCount() const { return foundCount_; }

    // The ties of one listed entry, as the search read them.
    struct LinkSummary {
        int settledCount = 0;
        int attempts = 1;
        platform::db::DateTime lastAttempt;
    };
    const LinkSummary* linkSummaryOf(long long logId) const;
    // The text of the row's tooltip; empty when the entry has no tie.
    QString linkTooltip(long long logId) const;

  private:
    using SearchKind = LogFilter::Kind;
    using Period = LogFilter::Period;
    using SearchFilter = LogFilter;
    void search(const SearchFilter& filter, int limit);
    // The search again up to that many entries, the marks kept on the rows still listed.
    void searchKeepingMarks(int limit);
    // Log entries written: the entries of the resource that match the search are counted.
    void entriesWritten(const std::vector<ConsoleEvent>& events);
    void countNewEntries();
    void repeatSearch();
    void assignStatements(SearchKind kind);
    void showListLimit();
    QString countText(long long count) const;

    // The window as its description (U_ConsoleIntegracaoDetalheLogForm.h) lays it out.
    void createForm();
    void createLayout();
    void createColumns();
    // The ties' column text of a row, and the keys and clicks that follow a tie.
    QString linkColumnText(int row) const;
    void installLinkFollowing();
    // Captions in the three languages, bound to the module's language.
    void translateCaptions();
    void MarcarRegistros(int Valor);
    int QtdeSelecionados();
    // Whether the marks live on the sub-items rather than on the entries.
    bool showsSubItems() const;
    platform::db::Query& markedQuery() { return showsSubItems() ? Q_Log_Item : Q_Log; }
    void showWaiting(bool visible);
    // The current entry's document in the JSON window, loaded by that member of it.
    void showDocument(void (TF_ConsoleIntegracaoDetalheLogJson::*load)(int idLog));
    void openFailedSubItems();

    Period filterPeriod() const;
    void readLinks();
    // One entry tied to the current one, as Q_Vinculados reads it.
    struct LinkedEntry {
        int kind = 0;
        long long id = 0;
        platform::db::DateTime createdAt;
        QString status, message;
        platform::db::Variant company;
    };
    std::vector<LinkedEntry> readLinkedEntries(long long id, const platform::db::Variant& idResolve);
    // Makes the entry current, widening the filter when it hides the entry; says so in the bar.
    void goTo(const LinkedEntry& target, const QString& reason);
    // More than one tied entry: the user picks one in a list; null when he picks none.
    const LinkedEntry* chooseLinkedEntry(const std::vector<LinkedEntry>& linked, const char* title,
                                         long long id);
    void showLinkMessage(const QString& message);
    bool makeCurrent(long long id);
    void widenFilterFor(const LinkedEntry& target);
    std::string localText(const char* id) const;

    // The filter as the user left it before a tie widened it.
    struct SavedFilter {
        int period = 0;
        QString startTime, endTime, startDate, endDate;
        int status = 0;
        platform::db::Variant company;
        bool filterRow = false;
        std::vector<QString> filterTexts;
        long long origin = 0;
    };
    std::optional<SavedFilter> savedFilter_;
    std::unordered_map<long long, LinkSummary> links_;
    bool searchWithLinks_ = false;
    std::optional<SearchFilter> lastSearch_;
    std::unique_ptr<BulkResend> lastResend_;
    void showResendOutcome();
    void clearResendOutcome();
    void showResendOutcomeColumns(bool visible);
    QString resendOutcomeText(const platform::db::Query& q, const char* idField, int row) const;
    int listLimit_ = kPageSize;
    long long foundCount_ = 0;
    double newestListed_ = 0;
    long long newEntries_ = 0;
    std::shared_ptr<LiveUpdates> liveUpdates_;
    std::unique_ptr<LiveUpdates::Follower> liveFollower_;
};
