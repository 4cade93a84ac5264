#pragma once

#include <QLabel>

#include <functional>
#include <string>

#include "console/LiveUpdates.h"
#include "framework/C_EntryGrid5.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/WaitingPanel.h"

// The integration console: the resources of every API the session user may see, with the state of
// their database jobs. New, change and delete go through the resource editor; saving a resource
// creates, rebuilds or removes its job in the same transaction.
class TF_ConsoleIntegracao : public TF_EntryGrid5 {
  public:
    TF_ConsoleIntegracao();
    ~TF_ConsoleIntegracao() override;

    // The action the editor was last opened for: "incluir" or "alterar".
    std::string acao;

    platform::db::Query Q_Filtro{"Data_Base"};
    platform::db::DataSource DS_Filtro{&Q_Filtro};
    platform::ui::Panel* pFiltro;
    platform::ui::LookupComboBox* cxApi;
    platform::ui::Panel* Panel3;
    platform::ui::SpeedButton *B_IniciarJob, *B_Executar, *B_Detalhe, *B_CargaInicial;
    platform::ui::SpeedButton* B_ExportarCsv;
    // The runs of the selected resource's job; enabled like "Iniciar Job".
    platform::ui::SpeedButton* B_Historico;
    // "Alertas": the alert rules and their deliveries.
    platform::ui::SpeedButton* B_Alertas;
    // Every failure of a period over the resources the user sees.
    platform::ui::SpeedButton* B_Falhas;
    platform::ui::GridTableView* view_Recurso;
    // Over the grid while "Executar", "Iniciar Job" or "Carga Inicial" runs on the server.
    platform::ui::WaitingPanel* pnlAguarde;
    platform::ui::Panel* pnRodape;
    platform::ui::Panel* pnJobParado;
    QLabel* lbJobParado;

    // Whether the session user administers at least one API; asked anew on every call.
    bool VerificaUsuarioAdmin();

    void FormShow() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
    void MainTableAfterPost() override;
    virtual void B_NovoClick();
    virtual void MainTableBeforeOpen();
    virtual void MainTableNewRecord();
    virtual void MainTableBeforePost();
    virtual void MainTableBeforeDelete();
    virtual void MainTableAfterScroll();
    virtual void DS_MainTableStateChange();
    virtual void cxApiClick();
    virtual void view_RecursoDblClick();
    virtual void B_ExecutarClick();
    virtual void B_IniciarJobClick();
    virtual void B_CargaInicialClick();
    virtual void B_DetalheClick();
    virtual void B_ExportarCsvClick();
    virtual void B_HistoricoClick();
    virtual void B_AlertasClick();
    virtual void B_FalhasClick();
    virtual void view_RecursoCustomDrawCell(const platform::ui::GridColumn& column, int row,
                                            platform::ui::CellStyle& style);

  private:
    void AtualizaBotoes();
    // Follows the database's events from the first show on, where they can arrive.
    void followLiveUpdates();
    // Runs recorded and jobs broken or enabled again: the list is read again, the current row kept,
    // or once the user's editing is over.
    void jobsChanged(const std::vector<ConsoleEvent>& events);
    // The window as its description (U_ConsoleIntegracaoForm.h) lays it out.
    void createForm();
    void createLayout();
    void createColumns();
    // Spanish and English captions of the console's own controls, beside the base window's.
    void translateCaptions();
    // Rebuilds the resource's job when the row is new or one of the job's fields changed.
    void maintainJob();
    // Runs a server call of Panel3 and reports its outcome in an information box.
    void runIntegration(const std::function<void()>& call);
    platform::db::Field& field(const char* fieldName) const { return MainTable.fieldByName(fieldName); }
    platform::db::Variant rowValue(int row, const char* fieldName) const;
    // "Executando desde hh:nn:ss" while the row's job runs, else nothing.
    QString runningSince(int row) const;
    // What the "Último Erro" column shows: the job running now, or the first line of its last failure.
    QString jobState(int row) const;
    // The row's tooltip: the job running now and its last failure's time and whole error.
    QString jobTooltip(int row) const;

    std::shared_ptr<LiveUpdates> liveUpdates_;
    std::unique_ptr<LiveUpdates::Follower> liveFollower_;
    bool listStale_ = false;
};

// The console created by the most recent call of the export, while it exists.
extern TF_ConsoleIntegracao* F_ConsoleIntegracao;

// The interval text of a resource's job: its next run FREQUENCIA minutes after each run, the
// decimals written with a point whatever the display wrote.
std::string jobInterval(const std::string& frequency);
// The block a resource's job runs.
std::string jobBlock(const std::string& storedProcedure);
// The statement that finds the log entries of a resource, which keep it from being deleted.
std::string resourceLogsQuery(const std::string& resourceIdText);
