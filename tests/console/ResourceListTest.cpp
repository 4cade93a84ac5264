/*
 * Drives the console's resource list and its modal editor through their widgets, then checks the
 * widgets, the messages shown and the database rows with their job queue. Where the editor is
 * involved, a test makes a resource current if it needs one, hands withEditor the steps to take,
 * and only then triggers the button or double click that opens the window. Answers to questions
 * are likewise queued before the action that asks them. Rows changed before openConsole form the
 * starting state, while a row changed later is followed by a click on B_Localiza, which reads the
 * list again.
 */
#include <QDate>
#include <QDir>
#include <QFile>

#include "tests/console/ConsoleWindowTest.h"
#include "tests/console/ExportReadBack.h"

using namespace platform::ui;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Two refusals that differ in scope: the first is expected for a user who administers no API at
// all, the second for one who administers some API but not that of the current row.
constexpr const char* kNoApiAdministered = "Operação permitida somente a usuários administradores de API.";
constexpr const char* kThisApiNotAdministered =
    "Operação permitida somente a usuários administradores dessa API.";
constexpr const char* kRunsFinished = "Execução das integrações concluida.";

using ResourceList = ConsoleWindowTest;

// The seconds between the server's present time and a job's next run.
std::string secondsToNextRun(int job) {
    // This is an SQL expression, not a statement, so callers put "select " in front. Both times
    // come from the server, so a different clock on the test's side cannot shift the result, and
    // round leaves whole seconds for std::stoi.
    return "round(extract(epoch from (select next_date from dba_jobs where job = " + std::to_string(job) +
           ") - localtimestamp(0)))";
}

}  // namespace

TEST_F(ResourceList, ListsEveryApiOfTheUserAndFiltersByTheChosenOne) {
    TF_ConsoleIntegracao& console = openConsole();
    EXPECT_EQ(console.windowTitle(), "Console de Integração");
    EXPECT_TRUE(console.isMaximized());
    EXPECT_EQ(console.cxApi->currentText(), "Todas");
    std::vector<std::string> apis;
    for (int i = 0; i < console.cxApi->count(); ++i)
        apis.push_back(console.cxApi->itemText(i).toStdString());
    EXPECT_THAT(apis, ElementsAre("Todas", "QUILLORYAPI", "QUILLORY-API", "SIF-PGA", "FISCAL-SOAP"));
    EXPECT_THAT(listedResources(), ElementsAre("1", "2", "3", "4", "5", "6", "7", "8", "9"));

    // Qt sends activated only for a user's choice, so the test emits it itself. Entry 0 is
    // "Todas", which makes 3 the third API and 0 the way back to the full list.
    console.cxApi->activated(3);  // SIF-PGA
    EXPECT_THAT(listedResources(), ElementsAre("5", "6", "7"));
    console.cxApi->activated(0);
    EXPECT_EQ(listedResources().size(), 9u);
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ResourceList, GridShowsTheJobStatesAndDrawsStoppedJobsLightRed) {
    TF_ConsoleIntegracao& console = openConsole();
    // Fixes the size, because the check on the last error's column further down depends on how
    // wide the grid's viewport is.
    console.resize(1366, 768);
    screenshot(console, "console-resource-list");
    QueryModel& grid = *console.view_Recurso->model();
    std::vector<QString> captions;
    // Hidden columns are skipped. The visible captions expected below also give the column numbers
    // used in the cell checks: JOB is 3, the last error 7, the form of consumption 8 and the full
    // URL 9.
    for (const GridColumn& c : console.view_Recurso->columns())
        if (c.visible)
            captions.push_back(c.caption);
    EXPECT_THAT(captions,
                ElementsAre("API", "Recurso", "Método", "JOB", "Última Execução", "Próxima Execução",
                            "Última Mensagem", "Último Erro", "Forma Consumo", "Url Completa",
                            "Frequência(Min.)", "Stored Procedure / Sufixo da API", "Pendências"));
    // Rows 4 and 5 are the SIF resources with jobs 1 (running) and 2 (stopped by the queue).
    EXPECT_EQ(grid.cellText(4, 3), "1");
    EXPECT_EQ(grid.cellText(5, 3), "2");
    EXPECT_EQ(grid.cellText(0, 9), "http://127.0.0.1:8080/recebimento");
    EXPECT_EQ(grid.cellText(8, 9), "https://fiscal.valedoboi.com.br:8443");
    EXPECT_EQ(grid.cellText(4, 8), "Stored Procedure");
    // The last failure sits beside the job's other states, within the maximized window's width.
    const QRect lastError = console.view_Recurso->visualRect(grid.index(0, 7));
    EXPECT_LT(lastError.right(), console.view_Recurso->viewport()->width());
    // The colour marks the whole row and not just the JOB cell, so each column is checked, and the
    // streamed number tells which one failed.
    for (int column = 0; column < grid.columnCount(); ++column) {
        EXPECT_EQ(grid.cellStyle(5, column).background, QColor(255, 174, 174)) << column;
        EXPECT_EQ(grid.cellStyle(5, column).text, QColor(Qt::black));
    }
    EXPECT_EQ(grid.cellStyle(4, 0).background, QColor(212, 208, 200));
    EXPECT_EQ(grid.cellStyle(3, 0).background, QColor(Qt::white));
    // The JOB header has a background of its own. The API header returns an invalid value for the
    // same role, which leaves its colour to the view's style.
    EXPECT_EQ(grid.headerData(3, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(58, 110, 165));
    EXPECT_FALSE(grid.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
    EXPECT_EQ(console.lbJobParado->text(), "Job parado");
}

TEST_F(ResourceList, ButtonsFollowTheCurrentResource) {
    TF_ConsoleIntegracao& console = openConsole();
    EXPECT_FALSE(console.B_Filtro->isVisibleTo(&console));
    EXPECT_FALSE(console.B_Print->isVisibleTo(&console));
    EXPECT_FALSE(console.B_Pesquisa_Principal->isEnabled());
    // The startJob flag also covers the history button, since both are expected to follow the same
    // rule. No case has run and startJob both set: a procedure with a job is started through that
    // job, a procedure on demand is run directly, and the REST and SOAP resources here get
    // neither.
    struct Case {
        int resource;
        bool run, startJob, initialLoad;
    };
    const Case cases[] = {
        {1, false, false, false},  // REST on demand
        {5, false, true, true},    // procedure with a job and an initial load
        {7, true, false, false},   // procedure on demand
        {9, false, false, false},  // SOAP
    };
    for (const Case& c : cases) {
        selectResource(c.resource);
        EXPECT_EQ(console.B_Executar->isEnabled(), c.run) << c.resource;
        EXPECT_EQ(console.B_IniciarJob->isEnabled(), c.startJob) << c.resource;
        EXPECT_EQ(console.B_Historico->isEnabled(), c.startJob) << c.resource;
        EXPECT_EQ(console.B_CargaInicial->isVisibleTo(&console), c.initialLoad) << c.resource;
        EXPECT_TRUE(console.B_Detalhe->isEnabled());
    }
}

TEST_F(ResourceList, DetailsIsDisabledOnAnEmptyList) {
    // The list shows resources through the user's API assignments, so removing those empties it
    // without touching a resource.
    execAsOwner("DELETE FROM kravo_mat.integracao_usuario WHERE username = 'kravo_admin'");
    TF_ConsoleIntegracao& console = openConsole();
    ASSERT_THAT(listedResources(), IsEmpty());
    EXPECT_FALSE(console.B_Detalhe->isEnabled());
    // With no current row there is nothing to edit, so a click on the disabled button must open no
    // window and raise no error.
    userClick(console.B_Detalhe);
    EXPECT_TRUE(script.modalWindows.empty());
    EXPECT_THAT(errors, IsEmpty());
}

// Saves a row on which only the API, the name and the target are typed, so the rest of the stored
// row shows the editor's defaults. The new numbers follow the existing data: resource 10 after
// nine resources, job 3 after jobs 1 and 2.
TEST_F(ResourceList, NewResourceWithTheDefaultsGetsTheNextJobNumberAndTheFactorZero) {
    TF_ConsoleIntegracao& console = openConsole();
    withEditor([this](TF_ConsoleIntegracaoDetalhe& editor) {
        EXPECT_EQ(editor.DBC_Consumo->currentText(), "Stored Procedure");
        EXPECT_EQ(editor.DBC_Metodo->currentText(), "Intervalo de Tempo");
        EXPECT_EQ(editor.DBE_Frequencia->text(), "0");
        EXPECT_TRUE(editor.cb_resolve->isChecked());
        EXPECT_TRUE(editor.B_Novo->isEnabled());
        type(editor.DBE_API, "3");
        type(editor.DBE_Recurso, "Abates SIF (noturno)");
        type(editor.DBE_StoredProcedure, "KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES");
        editor.DBE_Frequencia->setFocus();
        // The API was typed as the number 3, and the editor shows the name that belongs to it.
        EXPECT_EQ(editor.DBT_API->text(), "SIF-PGA");
        screenshot(editor, "console-resource-editor");
        userClick(editor.B_Grava);
    });
    userClick(console.B_Novo);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(script.modalWindows, ElementsAre("F_ConsoleIntegracaoDetalhe"));
    // Joins the columns into one text so that a single comparison covers the row. "TP" is the
    // method T followed by the consumption P, and "100" is automatic resolving on, initial load
    // off and sub-item log off.
    EXPECT_EQ(
        resource(
            10,
            "nome_recurso || '|' || id_job || '|' || metodo || forma_consumo || '|' || frequencia || '|' "
            "|| resolve_automatico || carga_inicial || gravar_log_subitem"),
        "Abates SIF (noturno)|3|TP|0|100");
    // The part 1/24/60 is one minute as a fraction of a day, and the frequency multiplies it. With
    // the default 0 the interval adds nothing, so the next run falls on the present time.
    EXPECT_EQ(
        job(3, "\"interval\" || '|' || what"),
        "(sysdate + (1/24/60) *0)| begin     KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES;     COMMIT;        end;"
        "             ");
    // Factor 0 makes the job due at once. Five seconds either way allow for the time between the
    // save and this query.
    EXPECT_LE(std::abs(std::stoi(asOwner("select " + secondsToNextRun(3)))), 5);
    EXPECT_EQ(console.MainTable.recordCount(), 10);
    // The global pointer has to be null again once the modal window has closed, so that nothing
    // reaches a finished editor through it.
    EXPECT_EQ(F_ConsoleIntegracaoDetalhe, nullptr);
}

TEST_F(ResourceList, ChangingOnlyTheFrequencyRecreatesTheJobUnderItsNumber) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        EXPECT_FALSE(editor.B_Novo->isEnabled());
        // Typed with a decimal comma, as the editor displays numbers. The column and the job's
        // interval must both receive 2.5, because a comma would break the SQL expression.
        type(editor.DBE_Frequencia, "2,5");
        userClick(editor.B_Grava);
    });
    userClick(console.B_Altera);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(resource(5, "frequencia || '|' || id_job"), "2.5|1");
    EXPECT_EQ(job(1, "\"interval\""), "(sysdate + (1/24/60) *2.5)");
    // 2.5 minutes are 150 seconds, counted from the moment of the save, hence the small tolerance.
    EXPECT_NEAR(std::stoi(asOwner("select " + secondsToNextRun(1))), 150, 5);
    // The count stays at two, so the job was replaced and no second one was left beside it.
    EXPECT_EQ(asOwner("select count(*) from dba_jobs"), "2");
    EXPECT_EQ(console.MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asInteger(),
              5);  // refreshed, still current
}

TEST_F(ResourceList, ChangingOnlyTheNameByDoubleClickLeavesTheJobAloneButWritesTheCheckBoxes) {
    // Plants an interval that the editor would not write for this resource. Had the save rebuilt
    // the job, the text would have become the one made from the frequency, "(sysdate + (1/24/60)
    // *15)", so finding the planted text afterwards proves that the job was left alone.
    execAsOwner("update dbms_job.job set \"interval\" = '(sysdate + 1)' where job = 1");
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        EXPECT_FALSE(F_ConsoleIntegracao->B_Detalhe->isEnabled());  // the row is being edited
        type(editor.DBE_Recurso, "Abates SIF (diurno)");
        editor.cbCargaInicial->setChecked(false);
        editor.cxGravarLogSubItem->setChecked(true);
        userClick(editor.B_Grava);
    });
    // recNo counts from 1 and model rows from 0, hence the subtraction; column 1 is the resource's
    // name. The signal is emitted directly, so the test covers the console's reaction and needs no
    // mouse position.
    const QModelIndex cell = console.view_Recurso->model()->index(console.MainTable.recNo() - 1, 1);
    emit console.view_Recurso->doubleClicked(cell);
    EXPECT_THAT(script.modalWindows, ElementsAre("F_ConsoleIntegracaoDetalhe"));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_TRUE(console.B_Detalhe->isEnabled());
    // "01" is the initial load switched off and the sub-item log switched on, the reverse of
    // neither box being written. The job number stays 1.
    EXPECT_EQ(resource(5, "nome_recurso || '|' || carga_inicial || gravar_log_subitem || '|' || id_job"),
              "Abates SIF (diurno)|01|1");
    EXPECT_EQ(job(1, "\"interval\""), "(sysdate + 1)");
}

TEST_F(ResourceList, SwitchingToOnDemandDropsTheJob) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(6);
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        // Entry 1 of the method list is stored as "D". Emitting the signal stands for the user
        // picking it.
        emit editor.DBC_Metodo->activated(1);  // Sob Demanda
        userClick(editor.B_Grava);
    });
    userClick(console.B_Altera);
    EXPECT_THAT(errors, IsEmpty());
    // Joining a null to text yields null for the whole expression, so a dropped job number needs
    // coalesce to become readable, and the cast gives both of its arguments the same type.
    EXPECT_EQ(resource(6, "metodo || '|' || coalesce(id_job::text, 'sem job')"), "D|sem job");
    EXPECT_EQ(job(2, "job"), "<none>");
    // The list has to follow the save: the resource has no job any more, so there is none to
    // start.
    EXPECT_FALSE(console.B_IniciarJob->isEnabled());
}

TEST_F(ResourceList, AJobRemovedOutsideTheConsoleIsRecreatedUnderItsNumber) {
    // Only the queue loses the job. The resource still stores the number 1, so the save has to get
    // past a job that is already gone and create it again under that number.
    execAsOwner("delete from dbms_job.job where job = 1");
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        type(editor.DBE_Frequencia, "30");
        userClick(editor.B_Grava);
    });
    userClick(console.B_Altera);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(job(1, "\"interval\""), "(sysdate + (1/24/60) *30)");
}

TEST_F(ResourceList, RequiredFieldsAreReportedOneAtATimeInTheirOrder) {
    TF_ConsoleIntegracao& console = openConsole();
    // The steps build on one another: the editor keeps what earlier steps typed, so each attempt
    // to save gets one field further before it is stopped.
    struct Step {
        std::function<void(TF_ConsoleIntegracaoDetalhe&)> fill;
        const char* message;
    };
    const Step steps[] = {
        {[](TF_ConsoleIntegracaoDetalhe&) {}, "A API de integração deve ser informada!"},
        {[](TF_ConsoleIntegracaoDetalhe& e) { type(e.DBE_API, "4"); },
         "O nome do recurso deve ser informado!"},
        {[](TF_ConsoleIntegracaoDetalhe& e) { type(e.DBE_Recurso, "Estoque"); },
         "O Alvo deve ser informado!"},
    };
    withEditor([&](TF_ConsoleIntegracaoDetalhe& editor) {
        for (const Step& step : steps) {
            step.fill(editor);
            // The list of messages grows over the whole test, so the count before the click is
            // needed to show that each attempt brings exactly one message and not one for every
            // empty field.
            const size_t before = script.shown().size();
            userClick(editor.B_Grava);
            ASSERT_EQ(script.shown().size(), before + 1);
            EXPECT_EQ(script.shown().back().text, step.message);
            EXPECT_EQ(script.shown().back().kind, MessageKind::Warning);
            EXPECT_TRUE(editor.isShowingModal());
        }
        script.answer(ModalResult::No);  // do not save the unfinished row
    });
    userClick(console.B_Novo);
    EXPECT_THAT(errors, IsEmpty());
    // Nine resources and two jobs are the starting counts, so the refused saves left neither a row
    // nor a job behind. The shared connection must not stay in a transaction either, as that would
    // keep its locks.
    EXPECT_EQ(asOwner("select count(*) from kravo_mat.integracao_recurso"), "9");
    EXPECT_EQ(asOwner("select count(*) from dba_jobs"), "2");
    EXPECT_FALSE(DataModule_Library->Database1.inTransaction());
}

// The save changes the job queue and the resource's row together. When the queue refuses the new
// job, both have to return to their former state while the typed values stay in the editor.
TEST_F(ResourceList, AFailingJobStatementRollsTheSaveBackAndKeepsTheEditorOpen) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    withEditor([this](TF_ConsoleIntegracaoDetalhe& editor) {
        // The job queue refuses a block that is not a procedure call; the old job was dropped first.
        type(editor.DBE_StoredProcedure, "DELETE FROM KRAVO_MAT.INTEGRACAO_LOG");
        userClick(editor.B_Grava);
        EXPECT_TRUE(editor.isShowingModal());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr("comando não permitido"));
        // The row is still in Edit, so the user can correct the target and save again, or leave
        // without saving as the next answer does.
        EXPECT_EQ(F_ConsoleIntegracao->MainTable.state(), platform::db::DataSetState::Edit);
        script.answer(ModalResult::No);
    });
    userClick(console.B_Altera);
    // The old target, the job number and the 15-minute interval are all back, which shows that
    // dropping the job belonged to the transaction that was rolled back.
    EXPECT_EQ(resource(5, "stored_procedure || '|' || id_job"), "KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES|1");
    EXPECT_EQ(job(1, "\"interval\""), "(sysdate + (1/24/60) *15)");
    EXPECT_FALSE(DataModule_Library->Database1.inTransaction());
}

// Another session holds the resource: the save waits for it no longer than the module's lock timeout,
// then fails whole, the job it had rebuilt included.
TEST_F(ResourceList, ASaveThatWaitsTooLongForALockFailsAndSavesNothing) {
    // The second connection has to stay open through the save, since its unfinished transaction
    // holds the row lock. FOR UPDATE does not block plain reads, so the console can still open and
    // list the resource.
    testkit::Connection holder = database.connect();
    testkit::exec(
        holder.get(),
        "BEGIN; SELECT 1 FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 5 FOR UPDATE");
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    withEditor([this](TF_ConsoleIntegracaoDetalhe& editor) {
        type(editor.DBE_Frequencia, "30");
        userClick(editor.B_Grava);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr("lock timeout"));
        script.answer(ModalResult::No);
    });
    userClick(console.B_Altera);
    // The lock is released only after the editor has closed, so the save cannot have succeeded
    // merely by waiting for the other session to finish.
    testkit::exec(holder.get(), "ROLLBACK");
    EXPECT_EQ(resource(5, "frequencia || '|' || id_job"), "15|1");
    EXPECT_EQ(job(1, "\"interval\""), "(sysdate + (1/24/60) *15)");
    EXPECT_FALSE(DataModule_Library->Database1.inTransaction());
}

// The check for log entries comes before the confirmation: the refusal is the only message, and no
// answer is queued because no question may appear.
TEST_F(ResourceList, DeleteIsRefusedForAResourceWithLogEntries) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(1);
    userClick(console.B_Exclui);
    EXPECT_THAT(script.shownTexts(),
                ElementsAre("Exclusão não permitida! Existem registros de log dessa integração."));
    EXPECT_THAT(script.modalWindows, IsEmpty());
    // An aggregate returns a row even if the resource is gone, so this reads "1" or "0" and never
    // a missing result.
    EXPECT_EQ(resource(1, "count(*)"), "1");
}

TEST_F(ResourceList, DeleteAsksAndDropsTheResourcesJob) {
    // Turns resource 9 into one that runs by a job, so that the deletion has something to drop.
    // The number 7 has to match the job submitted below.
    execAsOwner(
        "update kravo_mat.integracao_recurso set metodo = 'T', id_job = 7 where id_integracao_recurso = 9");
    // Jobs belong to the catalogue's owner, as the console's own job calls make them.
    execAsOwner(
        "set role kravo_mat; call dbms_job.isubmit(7, 'begin KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1); "
        "end;', "
        "localtimestamp, '(sysdate + 1)'); reset role");
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(9);
    // The question is modal and is answered while the click is still being handled, so the answer
    // must be waiting beforehand.
    script.answer(ModalResult::Yes);
    userClick(console.B_Exclui);
    EXPECT_THAT(script.shownTexts(), ElementsAre("Deseja excluir registro?"));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(resource(9, "count(*)"), "0");
    // The queue no longer knows job 7. Had only the row been deleted, the job would go on running
    // for a resource that does not exist.
    EXPECT_EQ(job(7, "job"), "<none>");
    EXPECT_EQ(console.MainTable.recordCount(), 8);
}

TEST_F(ResourceList, FindRefreshesAndKeepsTheCurrentResource) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(7);
    execAsOwner(
        "update kravo_mat.integracao_recurso set nome_recurso = 'Abates avulsos' where id_integracao_recurso "
        "= 7");
    // The name was changed past the console, so the new text can only come from reading the rows
    // again.
    userClick(console.B_Localiza);
    EXPECT_EQ(console.MainTable.fieldByName("NOME_RECURSO").asString(), "Abates avulsos");

    execAsOwner("delete from kravo_mat.integracao_recurso where id_integracao_recurso = 7");
    userClick(console.B_Localiza);
    // The resource that was current no longer exists, so the refresh falls back to the first row;
    // recNo counts from 1.
    EXPECT_EQ(console.MainTable.recNo(), 1);
}

TEST_F(ResourceList, RunningAResourceReportsTheOutcome) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(7);
    userClick(console.B_Executar);
    EXPECT_THAT(script.shownTexts(), ElementsAre(kRunsFinished));
    EXPECT_EQ(
        asOwner("select count(*) from kravo_mat.integracao_log where identificador = 'Envio de abates'"),
        "2");

    // Points the same resource at a procedure that does not exist. The refresh after it brings the
    // new target into the current row before the second run.
    execAsOwner(
        "update kravo_mat.integracao_recurso set stored_procedure = 'KRAVO_MAT.PKG_INTEG_SIF.NAO_EXISTE' "
        "where id_integracao_recurso = 7");
    userClick(console.B_Localiza);
    userClick(console.B_Executar);
    // A failed run is an outcome and not an error of the console: it is reported in the same kind
    // of box as a finished one, with the server's text appended, and the errors list stays empty.
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].kind, MessageKind::Information);
    EXPECT_THAT(script.shown()[1].text, HasSubstr("Integrações falharam. Erro: "));
    // The server folds unquoted names to lower case, so its message does not repeat the capitals
    // of the stored target.
    EXPECT_THAT(script.shown()[1].text, HasSubstr("nao_existe"));
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ResourceList, StartingTheJobRunsItAndShowsItsLastRun) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    // Column 4 is the last run, kept as displayed text for the comparison after the start. The
    // earlier run lies about a quarter of an hour back, so the new time must read differently.
    const QString before = console.view_Recurso->model()->cellText(console.MainTable.recNo() - 1, 4);
    EXPECT_FALSE(before.isEmpty()) << "the demo's job ran a quarter of an hour ago";
    userClick(console.B_IniciarJob);
    EXPECT_THAT(script.shownTexts(), ElementsAre(kRunsFinished));
    // The list is read again after the run. Resource 5 has to stay current, because the next check
    // finds its row through recNo.
    EXPECT_EQ(console.MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asInteger(), 5);
    EXPECT_NE(console.view_Recurso->model()->cellText(console.MainTable.recNo() - 1, 4), before);
}

TEST_F(ResourceList, InitialLoadAsksOnlyWhenThePointerIsSet) {
    // A null pointer means that nothing has been integrated yet, so the first load has nothing to
    // repeat and must start without a question.
    execAsOwner(
        "update kravo_mat.integracao_recurso set ponteiro_integracao = null where id_integracao_recurso = 5");
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    userClick(console.B_CargaInicial);
    EXPECT_THAT(script.shownTexts(), ElementsAre(kRunsFinished));
    EXPECT_EQ(
        asOwner(
            "select count(*) from kravo_mat.integracao_log where identificador = 'Carga inicial de abates'"),
        "1");

    // The stock target carries its own argument; the load calls the procedure with the id and 'S'.
    selectResource(8);
    // Taken from the list before the load, since the question has to quote this very text.
    const std::string pointer = console.MainTable.fieldByName("PONTEIRO_INTEGRACAO").asString();
    script.answer(ModalResult::No);
    userClick(console.B_CargaInicial);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text, "Os dados já foram integrados pela última vez em " + pointer +
                                          ". Deseja realmente enviar todos os dados novamente?");
    // The message of the ordinary export is still there, so the declined load did not call the
    // procedure. After the Yes below, the text of the load with its "S" replaces it.
    EXPECT_EQ(resource(8, "ultima_mensagem"), "Estoque da empresa 1 exportado");

    script.answer(ModalResult::Yes);
    userClick(console.B_CargaInicial);
    EXPECT_EQ(script.shownTexts().back(), kRunsFinished);
    EXPECT_EQ(resource(8, "ultima_mensagem"), "Carga inicial do estoque (S)");
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ResourceList, AnAdministratorOfEveryApiMayCreateAndDelete) {
    TF_ConsoleIntegracao& console = openConsole();
    withEditor([this](TF_ConsoleIntegracaoDetalhe& editor) {
        // The element type is spelled out because the editor's members are of different widget
        // classes, from which no common list type could be deduced.
        for (QWidget* w :
             std::initializer_list<QWidget*>{editor.DBE_API, editor.DBE_Recurso, editor.DBC_Consumo,
                                             editor.DBC_Metodo, editor.DBE_StoredProcedure, editor.b_api})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        script.answer(ModalResult::No);  // the new row's defaults count as a change
    });
    userClick(console.B_Novo);
    EXPECT_THAT(script.modalWindows, ElementsAre("F_ConsoleIntegracaoDetalhe"));

    selectResource(9);
    script.answer(ModalResult::No);
    userClick(console.B_Exclui);
    // Messages are kept in order over the whole test: the first question came when the editor
    // closed with its new row, the second from the delete button.
    EXPECT_THAT(script.shownTexts(),
                ElementsAre("Dados alterados. Deseja gravar o registro?", "Deseja excluir registro?"));
    EXPECT_EQ(resource(9, "count(*)"), "1");
}

namespace {

// kravo_operador administers QUILLORYAPI and only sees QUILLORY-API.
class ResourceListOperator : public ConsoleWindowTest {
  protected:
    // The user is handed over at construction, so the console of each test in this fixture opens
    // with that user's rights.
    ResourceListOperator() : ConsoleWindowTest("kravo_operador") {}
};

// kravo_restrito administers no API, only sees SIF-PGA, and may not insert, change or delete.
class ResourceListRestricted : public ConsoleWindowTest {
  protected:
    ResourceListRestricted() : ConsoleWindowTest("kravo_restrito") {}
};

}  // namespace

TEST_F(ResourceListOperator, AChangeOfAnApiHeOnlySeesLocksItsKeyFields) {
    TF_ConsoleIntegracao& console = openConsole();
    EXPECT_THAT(listedResources(), ElementsAre("1", "2", "3", "4"));
    selectResource(4);
    userClick(console.B_Exclui);
    // The refusal names this API in particular and comes before any question about deleting.
    EXPECT_THAT(script.shownTexts(), ElementsAre(kThisApiNotAdministered));

    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        // The fields that say what is called and from where are locked, together with the pointer
        // and the automatic resolving. The frequency and the two remaining check boxes stay open,
        // so a change is still possible.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 editor.DBE_API, editor.DBE_Recurso, editor.DBC_Consumo, editor.DBC_Metodo,
                 editor.DBE_StoredProcedure, editor.DBE_Ponteiro, editor.cb_resolve, editor.b_api})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : std::initializer_list<QWidget*>{editor.DBE_Frequencia, editor.cbCargaInicial,
                                                          editor.cxGravarLogSubItem})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(editor.B_Novo->isEnabled());
        screenshot(editor, "console-resource-editor-locked");
        // Changes a field that stayed open and saves, to show that the lock covers single fields
        // and not the save itself.
        editor.cbCargaInicial->setChecked(true);
        userClick(editor.B_Grava);
    });
    userClick(console.B_Altera);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(resource(4, "carga_inicial || '|' || nome_recurso"), "1|ProducaoDiaria");

    // The same user now opens a resource whose key fields are free, so the lock depends on the API
    // of the current row and not on the user alone.
    selectResource(1);
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        EXPECT_TRUE(editor.DBE_Recurso->isEnabled());
        EXPECT_TRUE(editor.b_api->isEnabled());
    });
    userClick(console.B_Altera);
}

TEST_F(ResourceListRestricted, NewAndDeleteAreRefusedAndAChangeIsReadOnly) {
    TF_ConsoleIntegracao& console = openConsole();
    EXPECT_THAT(listedResources(), ElementsAre("5", "6", "7"));
    EXPECT_FALSE(console.B_Novo->isEnabled());
    EXPECT_FALSE(console.B_Exclui->isEnabled());
    // Both buttons are disabled, which would stop a user's click. codeClick still reaches their
    // handlers, and those have to refuse by themselves with the message for a user who administers
    // nothing.
    codeClick(console.B_Novo);
    codeClick(console.B_Exclui);
    EXPECT_THAT(script.shownTexts(), ElementsAre(kNoApiAdministered, kNoApiAdministered));
    EXPECT_THAT(script.modalWindows, IsEmpty());

    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        EXPECT_FALSE(editor.DBE_Recurso->isEnabled());
        EXPECT_FALSE(editor.B_Grava->isEnabled());
        // With the save button disabled, this is the way out. Nothing was changed, so no answer is
        // queued for a question about saving.
        userClick(editor.B_Sair);
    });
    userClick(console.B_Altera);
    EXPECT_THAT(script.modalWindows, ElementsAre("F_ConsoleIntegracaoDetalhe"));
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ResourceList, ServerRunsShowTheWaitingPanelOverTheGridWhileTheyRun) {
    // Records each time the panel appears, with where it is.
    struct Watcher : QObject {
        // One rectangle for each time the panel appears, so the size of the list is also the
        // number of showings.
        std::vector<QRect> shownAt;
        // Notes the geometry at the moment of the Show event, because the panel is hidden again by
        // the time the click returns. The cast holds since the filter is installed on a widget
        // only. Returning false passes each event on, so the panel behaves as it would unwatched.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show)
                shownAt.push_back(static_cast<QWidget*>(watched)->geometry());
            return false;
        }
    } watcher;
    // With the pointer cleared the initial load asks no question, so only the run itself can bring
    // something up.
    execAsOwner(
        "update kravo_mat.integracao_recurso set ponteiro_integracao = null where id_integracao_recurso = 5");
    TF_ConsoleIntegracao& console = openConsole();
    // Installed after the console has opened, so that only the showings caused by the runs below
    // are counted.
    console.pnlAguarde->installEventFilter(&watcher);
    selectResource(5);
    userClick(console.B_CargaInicial);
    // The run button is disabled for a resource with a job, so its handler is reached by
    // codeClick, which gives a second kind of run to watch.
    codeClick(console.B_Executar);
    ASSERT_EQ(watcher.shownAt.size(), 2u);
    // A distance of up to two pixels is accepted, since the centre of an odd or even size rounds
    // to whole pixels. For the comparison to hold, the panel's parent and the grid must share an
    // origin.
    for (const QRect& at : watcher.shownAt)
        EXPECT_LE((at.center() - console.view_Recurso->rect().center()).manhattanLength(), 2);
    EXPECT_FALSE(console.pnlAguarde->isVisibleTo(&console));
    // The watcher is a local object and the panel belongs to the console, so they are separated
    // before the watcher goes out of scope.
    console.pnlAguarde->removeEventFilter(&watcher);
}

TEST_F(ResourceList, TheConsolesAndTheEditorsCaptionsFollowTheModulesLanguage) {
    // The captions for 1 are Portuguese, for 2 Spanish and for 3 English. Language 1 comes last,
    // so the shared dispatcher ends on the language in which the other tests expect their texts.
    const struct {
        int language;
        const char* run;
        const char* initialLoad;
        const char* detailCaption;
        const char* resourceCaption;
        const char* resolve;
        const char* saveCaption;
    } cases[] = {
        {2, "Ejecutar", "Carga Inicial", "&Detalles", "Recurso",
         "Resolver automáticamente las integraciones pendientes", "&Graba"},
        {3, "Run", "Initial Load", "De&tails", "Resource", "Resolve pending integrations automatically",
         "&Save"},
        {1, "Executar", "Carga Inicial", "&Detalhes", "Recurso",
         "Resolver pendências de integração automáticamente", "&Grava"},
    };
    TF_ConsoleIntegracao& console = openConsole();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The console is already open here, so its captions have to change in place, while the
        // editor is opened anew for each language.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(console.B_Executar->text().toStdString(), c.run);
        EXPECT_EQ(console.B_CargaInicial->text().toStdString(), c.initialLoad);
        EXPECT_EQ(console.B_Detalhe->text().toStdString(), c.detailCaption);
        withEditor([&](TF_ConsoleIntegracaoDetalhe& editor) {
            EXPECT_EQ(editor.findChild<QLabel*>("Label3")->text().toStdString(), c.resourceCaption);
            EXPECT_EQ(editor.cb_resolve->text().toStdString(), c.resolve);
            EXPECT_EQ(editor.B_Grava->text().toStdString(), c.saveCaption);
            screenshot(editor, QString("resource-editor-language-%1").arg(c.language));
            // The defaults of a new row already count as a change, so closing asks whether to save
            // even though nothing was typed.
            script.answer(ModalResult::No);
        });
        userClick(console.B_Novo);
    }
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ResourceList, ColumnCaptionsAndTheEditorsListsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* lastRunCaption;
        const char* consumptionCaption;
        const char* exportCaption;
        const char* procedureItem;  // the editor's item for "P"
        const char* intervalItem;   // and for "T"
    } cases[] = {
        {2, "Última ejecución", "Forma de consumo", "Exportar", "Procedimiento almacenado",
         "Intervalo de tiempo"},
        {3, "Last run", "Consumed as", "Export", "Stored procedure", "Time interval"},
        {1, "Última Execução", "Forma Consumo", "Exportar", "Stored Procedure", "Intervalo de Tempo"},
    };
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);  // a procedure run at intervals
    // Looks the column up by its field, since the caption is what changes and the position is of
    // no interest. The text is read from the header role that the view displays. An unknown field
    // yields a text that fails the comparison and names the field.
    const auto caption = [&](const std::string& field) {
        const auto& columns = console.view_Recurso->columns();
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].fieldName == field)
                return console.view_Recurso->model()
                    ->headerData(static_cast<int>(c), Qt::Horizontal, Qt::DisplayRole)
                    .toString()
                    .toStdString();
        return std::string("no column ") + field;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(caption("LAST_DATE"), c.lastRunCaption);
        EXPECT_EQ(caption("FORMA_CONSUMO_DESCRICAO"), c.consumptionCaption);
        EXPECT_EQ(console.B_ExportarCsv->text().toStdString(), c.exportCaption);
        withEditor([&](TF_ConsoleIntegracaoDetalhe& editor) {
            EXPECT_EQ(editor.DBC_Consumo->currentText().toStdString(), c.procedureItem);
            EXPECT_EQ(editor.DBC_Metodo->currentText().toStdString(), c.intervalItem);
            // The translated entries have to replace the former ones; a list that only added them
            // would hold more than two.
            EXPECT_EQ(editor.DBC_Metodo->count(), 2);
            screenshot(editor, QString("resource-editor-lists-language-%1").arg(c.language));
        });
        userClick(console.B_Altera);
        EXPECT_EQ(console.MainTable.fieldByName("METODO").asString(), "T") << "the values stay codes";
    }
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ResourceList, ExportsTheListedResourcesAsSpreadsheetsReadThem) {
    // A name made to be misread by a spreadsheet: it starts like a formula and holds quotes, the
    // semicolon that separates the CSV's columns, a comma, a tab and a minus. It has to come back
    // as plain text, character for character.
    const std::string name = "=HYPERLINK(\"http://x\";\"1,5\")\t-5 kg";
    // The doubled backslash reaches the server as \t, which the E'' literal turns into a real tab,
    // so the stored value equals the name above.
    asOwner(
        "UPDATE kravo_mat.integracao_recurso SET nome_recurso = E'=HYPERLINK(\"http://x\";\"1,5\")\\t-5 kg' "
        "WHERE id_integracao_recurso = 5 RETURNING 1");
    TF_ConsoleIntegracao& console = openConsole();
    // Setting the index changes the entry shown but does not send activated, and the signal does
    // the filtering. Both are needed here, because the suggested file name carries the chosen API.
    console.cxApi->setCurrentIndex(3);  // SIF-PGA
    console.cxApi->activated(3);
    // The helper takes the click as a function and afterwards holds what the export suggested,
    // reported and wrote, so the checks below all read from it.
    const ExportReadBack read(script, "recursos", [&] { codeClick(console.B_ExportarCsv); });

    EXPECT_EQ(read.suggestedName,
              "recursos_SIF-PGA_" + QDate::currentDate().toString("dd-MM-yyyy").toStdString() + ".xlsx");
    EXPECT_THAT(read.titles(),
                ElementsAre("API", "Recurso", "Método", "JOB", "Última Execução", "Próxima Execução",
                            "Última Mensagem", "Último Erro", "Forma Consumo", "Url Completa",
                            "Frequência(Min.)", "Stored Procedure / Sufixo da API", "Pendências"));
    EXPECT_THAT(read.message, HasSubstr("Exportação concluída: 3 registro(s) gravado(s) em "));
    read.expectPlainCellsUnderAFrozenHeader();
    ASSERT_EQ(read.workbook.rows.size(), 4u) << "a header and three resources";
    ASSERT_EQ(read.csvInCalc.rows.size(), 4u);
    // Row 0 is the header, so the search starts at 1 and finds job 1 whatever the order of the
    // rows. Without a match it ends at 4, and the assertion stops the test before a row beyond the
    // last is read.
    int row = 1;
    while (row < 4 && ExportReadBack::cell(read.workbook, row, "JOB").number != 1)
        ++row;
    ASSERT_LT(row, 4) << "the row of job 1";
    read.expectText(row, "Recurso", name);
    read.expectText(row, "API", "SIF-PGA");
    read.expectNumber(row, "JOB", 1);
    read.expectNumber(row, "Frequência(Min.)", 15);
    // The expected time is read from the queue in ISO form and compared as a date; how the cell
    // displays it is checked separately through its format.
    const std::string next = job(1, "to_char(next_date, 'YYYY-MM-DD\"T\"HH24:MI:SS')");
    read.expectDate(row, "Próxima Execução", next);
    EXPECT_EQ(ExportReadBack::cell(read.workbook, row, "Próxima Execução").format, "dd/mm/yyyy hh:mm:ss");

    // The columns are named in the interface language, as the list names them.
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
    const std::string englishPath = (QDir::tempPath() + "/kravo_recursos_english.csv").toStdString();
    // One button serves both formats and the ending of the chosen name decides, so .csv gives the
    // text file whose first line is read below.
    script.onSaveFile = [&](const std::string&) { return englishPath; };
    codeClick(console.B_ExportarCsv);
    QFile english(QString::fromStdString(englishPath));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    // The three leading bytes are the UTF-8 mark by which spreadsheets recognise the encoding.
    // Semicolons separate the titles, and the line ends with CR and LF.
    EXPECT_TRUE(
        english.readAll().startsWith("\xEF\xBB\xBF"
                                     "API;Resource;Method;JOB;Last run;Next run;Last message;Last "
                                     "error;Consumed as;Full URL;Frequency (min.);Stored procedure / "
                                     "API suffix;Pending\r\n"));
    english.remove();
    // Back to language 1, because the closing message expected below is in Portuguese.
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);

    // A name without the extension is a workbook's.
    const QString bare = QDir::tempPath() + "/kravo_recursos_sem_extensao";
    script.onSaveFile = [&](const std::string&) { return bare.toStdString(); };
    codeClick(console.B_ExportarCsv);
    EXPECT_TRUE(QFile::exists(bare + ".xlsx"));
    // The message must name the file as written, with the added ending, and not the name as it was
    // typed.
    EXPECT_EQ(script.shownTexts().back(),
              "Exportação concluída: 3 registro(s) gravado(s) em " + bare.toStdString() + ".xlsx.");
    QFile::remove(bare + ".xlsx");
    EXPECT_THAT(errors, IsEmpty());
}
