// The log viewer's level of sub-items: opened under the entries it belongs to, marked and run again
// on their own.
#include "sim/PlantApiSimulator.h"
#include "tests/console/LogViewerTest.h"

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Follows sub-items from the search, through a click on one and its run, to marking all under a
// filter.
TEST_F(LogViewerTest, SubItemLevelOpensUnderItsEntryAndRunsItsMarkedItems) {
    // The flag gives the resource's log its second level, on which marks are then made instead of
    // on the entries.
    const int r = newResource({.api = 3, .logSubItems = 1});
    // One second older than the next entry, so it becomes row 1 of the list and the entry without
    // failures row 0.
    const std::string withFailure = entry(
        {.resource = r, .created = "current_date::timestamp + interval '1 second'", .situation = "ERRO"});
    const std::string withoutFailure = entry(
        {.resource = r, .created = "current_date::timestamp + interval '2 seconds'", .situation = "ERRO"});
    // Forty days back is longer than any month, so this entry is outside "Mês Atual" on whatever
    // day the test runs; its sub-item must then not be loaded either.
    const std::string older =
        entry({.resource = r, .created = "current_date - 40 + time '00:00'", .situation = "ERRO"});
    const std::string failed = logItem(
        {.entry = withFailure, .key = "GTA-1", .message = "Falhou", .document = R"({"gta":"GTA-1"})"});
    const std::string succeeded = logItem({.entry = withFailure,
                                           .key = "GTA-2",
                                           .message = "Success",
                                           .document = R"({"gta":"GTA-2"})",
                                           .pending = 0});
    const std::string another = logItem({.entry = withoutFailure,
                                         .key = "GTA-3",
                                         .message = "Success",
                                         .document = R"({"gta":"GTA-3"})",
                                         .pending = 0});
    logItem({.entry = older, .key = "GTA-0", .message = "Falhou", .document = R"({"gta":"GTA-0"})"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ASSERT_TRUE(w.grid_log->detailLevelVisible());
        // Entries cannot be marked here, so both their button and their column of boxes are
        // hidden.
        EXPECT_FALSE(w.b_SelecionarTodos->isVisibleTo(&w));
        EXPECT_FALSE(w.view_log->columnByName("view_logSELECIONADO")->visible);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(withoutFailure, withFailure));
        EXPECT_THAT(listedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"),
                    UnorderedElementsAre(failed, succeeded, another))
            << "only the sub-items of the entries listed";

        // The entry with a failed sub-item shows its own sub-items open under it; the other stays shut.
        EXPECT_FALSE(w.grid_log->rowExpanded(0));
        ASSERT_TRUE(w.grid_log->rowExpanded(1));
        // Reads what the open level actually shows, not what the data set holds, which also
        // includes the other entry's sub-item.
        const auto expanded = w.grid_log->shownValues(
            *w.view_log_item, w.view_log_item->columnIndex("view_log_itemID_INTEGRACAO_LOG_ITEM"));
        std::vector<std::string> ids;
        for (const auto& id : expanded)
            ids.push_back(id.toString());
        EXPECT_THAT(ids, UnorderedElementsAre(failed, succeeded));
        // The order of sub-items under an entry is not fixed, so the position to click is worked
        // out: 0 if the failed one is shown first, otherwise 1.
        const int failedItem = ids[0] == failed ? 0 : 1;
        ASSERT_TRUE(w.Q_Log_Item.locate("ID_INTEGRACAO_LOG_ITEM", {std::stoi(failed)}));
        // The failed sub-item's row has its own background; recNo() counts from 1 and the view's
        // rows from 0.
        EXPECT_EQ(w.view_log_item->cellStyle(w.Q_Log_Item.recNo() - 1, 1).background, QColor(255, 174, 174));

        // A click on the sub-item's box marks it at once and makes its entry the current one.
        clickSubItem(w, 1, failedItem, "view_log_itemSELECIONADO");
        // Browse means the mark is already posted, with no edit left open that a later step would
        // have to save.
        EXPECT_EQ(w.Q_Log_Item.state(), platform::db::DataSetState::Browse);
        EXPECT_THAT(markedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(failed));
        // The click was on the lower level, yet the upper data set has to follow it to the entry
        // that owns the sub-item.
        EXPECT_EQ(w.Q_Log.fieldByName("ID_INTEGRACAO_LOG").asString(), withFailure);
        w.resize(1200, 500);
        screenshot(w, "log_viewer_subitems");

        codeClick(w.b_Executar);
        // The test's table gathers the id of each resolution, so a text equal to one id proves
        // that nothing else was run.
        EXPECT_EQ(asOwner("SELECT string_agg(id::text, ',') FROM pkg_teste_log.resolvidos"), failed)
            << "the resolution runs for the marked sub-item";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        // The run searches again and drops the marks, so a second click would not repeat it.
        EXPECT_EQ(markedCount(w.Q_Log_Item), 0);
        EXPECT_TRUE(w.grid_log->rowExpanded(1)) << "the level stays open over the search";

        // Marking all (its button is hidden here) marks the sub-items under the entries shown.
        filterBy(w, "view_logID_INTEGRACAO_LOG", withoutFailure);
        codeClick(w.b_SelecionarTodos);
        // The filter leaves only the entry without failures on screen, so the two sub-items of the
        // other entry stay unmarked although they are loaded.
        EXPECT_THAT(markedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(another));
    });
}

// Running a sub-item again on a REST resource sends the exchange of the entry that owns it, whose
// id must not be confused with the sub-item's own.
TEST_F(LogViewerTest, RunAgainOfASubItemOfARestResourceSendsItsEntrysExchangeAndNoOther) {
    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    const int port = simulator.start();
    // One call carries two statements: the first points the API at the simulator, the second turns
    // on the sub-item level for resource 1.
    execAsOwner(
        "UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
        "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI';"
        "UPDATE kravo_mat.integracao_recurso SET gravar_log_subitem = 1 WHERE id_integracao_recurso = 1");
    // An entry of another resource that is also pending and could be sent; it is here only to lend
    // its id to the sub-item.
    const std::string weighings = logEntry({.resource = 3,
                                            .identifier = "enviarPesagensAbate (id_lote_abate)",
                                            .key = "4001",
                                            .numericKey = 4001,
                                            .pending = 1});
    const std::string reception = logEntry({.resource = 1,
                                            .identifier = "enviarRecebimento (Ordem Compra Gado)",
                                            .key = "1001",
                                            .numericKey = 1001,
                                            .pending = 1});
    // Entries and sub-items are numbered by separate sequences: this sub-item has the other entry's id.
    logItem({.entry = reception, .id = weighings, .key = "1001", .message = "Falhou"});
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ASSERT_TRUE(w.grid_log->detailLevelVisible());
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(reception)}));
        // The row is looked up, since other entries of resource 1 may be listed as well.
        const int gridRow = w.Q_Log.recNo() - 1;
        ASSERT_TRUE(w.grid_log->rowExpanded(gridRow));
        clickSubItem(w, gridRow, 0, "view_log_itemSELECIONADO");
        // The marked sub-item carries the id of the weighings entry, the very number that would
        // pick the wrong entry if it were looked up among the entries.
        EXPECT_THAT(markedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(weighings));
        codeClick(w.b_Executar);
    });
    // The simulator belongs to the test body, not to the window, so its requests can still be read
    // after the viewer has closed.
    std::vector<std::string> sentEntries;
    for (const sim::ReceivedRequest& request : simulator.receivedRequests())
        sentEntries.push_back(request.method + " " + request.target);
    // Exactly one request is allowed. Taking the sub-item's id for an entry's would have sent the
    // weighings instead; only the end of the target is compared, whatever path comes before it.
    EXPECT_THAT(sentEntries, ElementsAre(testing::EndsWith("/recebimento"))) << "the order's receipt only";
}
