#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apiclient/U_QuilloryAPI.h"
#include "platform/values/DateTime.h"
#include "sim/PlantApiSimulator.h"
#include "tests/testkit/AttachedDatabaseTest.h"

// A log row as the log viewer reads it back; null columns read as empty texts.
struct LogRow {
    std::string id;
    std::string identifier;
    std::string key;
    std::string status;
    std::string outcome;  // the outcome word as the client gave it
    std::string sentJson;
    std::string answerJson;
    std::string answerMessage;
    std::string contingency;
    std::string resource;  // id of the resource the row was written under
    std::string pending;   // RESOLVE_INTEGRACAO
};

// The demo database with its API "QUILLORYAPI" pointed at a simulator on loopback. In the demo data
// production line 1 sends online, line 2 offline under open contingency 2, line 3 does not use the
// API; lot 4000 (order 1001, line 1) was slaughtered a week ago, today's lots belong to lines 1 and 2.
class ApiClientTest : public testkit::AttachedDatabaseTest {
  protected:
    static constexpr const char* kUser = "api";
    static constexpr const char* kPassword = "senha-do-teste";
    static constexpr const char* kCredentials = "Basic YXBpOnNlbmhhLWRvLXRlc3Rl";  // api:senha-do-teste

    ApiClientTest() : AttachedDatabaseTest(testkit::kApiAdministrator) {
        port = simulator.start();
        registerAddress("http://127.0.0.1:" + std::to_string(port));
        execAsOwner(std::string("UPDATE kravo_mat.integracao_api SET senha = '") + kPassword +
                    "' WHERE nome = 'QUILLORYAPI'");
        lastDemoLog = asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
    }

    void registerAddress(const std::string& url) {
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = '" + url + "' WHERE nome = 'QUILLORYAPI'");
    }

    // Created on first use, so that a test changes the catalogue before the client reads it.
    tQuilloryApi& client() {
        if (!createdClient)
            createdClient = std::make_unique<tQuilloryApi>(db);
        return *createdClient;
    }

    // Midnight of the day `days` days from today on the server's clock.
    platform::db::DateTime day(int days) {
        return platform::db::DateTime::parseIso(
            asOwner("SELECT (current_date + " + std::to_string(days) + ")::timestamp(0)"));
    }
    // The same day as the documents write it, with the time given.
    std::string dayText(int days, const std::string& time = "00:00:00") {
        return asOwner("SELECT to_char(current_date + " + std::to_string(days) + ", 'YYYY-MM-DD')") + " " +
               time;
    }

    // Log rows written since the test began, oldest first.
    std::vector<LogRow> newLogRows() {
        const testkit::Rows fetched = rowsAsOwner(
            "SELECT id_integracao_log, coalesce(identificador, ''), coalesce(nvl(chave_caracter, chave), "
            "''), "
            "coalesce(situacao, ''), coalesce(informacoes, ''), coalesce(json_envio, ''), "
            "coalesce(json_retorno, ''), coalesce(mensagem_retorno, ''), "
            "coalesce(id_quilloryapi_contingencia::text, ''), id_integracao_recurso, resolve_integracao "
            "FROM kravo_mat.integracao_log WHERE id_integracao_log > " +
            lastDemoLog + " ORDER BY id_integracao_log");
        std::vector<LogRow> rows;
        for (const std::vector<std::string>& c : fetched)
            rows.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]});
        return rows;
    }

    // A log row written as by an earlier exchange; returns its id. It does not count as new.
    double logEarlierExchange(int resourceId, const std::string& identifier, const std::string& key,
                              const std::string& contingency = "NULL") {
        lastDemoLog = asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, "
            "situacao, "
            "resolve_integracao, id_quilloryapi_contingencia) VALUES (" +
            std::to_string(resourceId) + ", '" + identifier + "', '" + key + "', 'OFFLINE', 1, " +
            contingency + ") RETURNING id_integracao_log");
        return std::stod(lastDemoLog);
    }

    sim::PlantApiSimulator simulator{kUser, kPassword};
    int port = 0;
    std::string lastDemoLog;
    std::unique_ptr<tQuilloryApi> createdClient;
};
