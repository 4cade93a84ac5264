#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apiclient/U_QuilloryAPI.h"
#include "platform/db/DateTime.h"
#include "sim/PlantApiSimulator.h"
#include "tests/erpdb/ErpDbTest.h"

// A log row as the log viewer reads it back; null columns read as empty texts.
struct LinhaLog {
    std::string id;
    std::string identificador;
    std::string chave;
    std::string situacao;
    std::string informacoes;  // the outcome word as the client gave it
    std::string jsonEnvio;
    std::string jsonRetorno;
    std::string mensagemRetorno;
    std::string contingencia;
    std::string recurso;   // id of the resource the row was written under
    std::string pendente;  // RESOLVE_INTEGRACAO
};

// The demo database with its API "QUILLORYAPI" pointed at a simulator on loopback. In the demo data
// production line 1 sends online, line 2 offline under open contingency 2, line 3 does not use the
// API; lot 4000 (order 1001, line 1) was slaughtered a week ago, today's lots belong to lines 1 and 2.
class ClienteQuilloryTest : public ErpDbTest {
  protected:
    static constexpr const char* kUsuario = "api";
    static constexpr const char* kSenha = "senha-do-teste";
    static constexpr const char* kCredenciais = "Basic YXBpOnNlbmhhLWRvLXRlc3Rl";  // api:senha-do-teste

    ClienteQuilloryTest() {
        porta = simulador.start();
        registrarEndereco("http://127.0.0.1:" + std::to_string(porta));
        execAsOwner(std::string("UPDATE kravo_mat.integracao_api SET senha = '") + kSenha +
                    "' WHERE nome = 'QUILLORYAPI'");
        ultimoLogDaDemo = asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
    }

    void registrarEndereco(const std::string& url) {
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = '" + url + "' WHERE nome = 'QUILLORYAPI'");
    }

    // Created on first use, so that a test changes the catalogue before the client reads it.
    tQuilloryApi& cliente() {
        if (!cliente_)
            cliente_ = std::make_unique<tQuilloryApi>(db);
        return *cliente_;
    }

    // Midnight of the day `dias` days from today on the server's clock.
    platform::db::DateTime dia(int dias) {
        return platform::db::DateTime::parseIso(
            asOwner("SELECT (current_date + " + std::to_string(dias) + ")::timestamp(0)"));
    }
    // The same day as the documents write it, with the time given.
    std::string textoDia(int dias, const std::string& hora = "00:00:00") {
        return asOwner("SELECT to_char(current_date + " + std::to_string(dias) + ", 'YYYY-MM-DD')") + " " +
               hora;
    }

    // Log rows written since the test began, oldest first.
    std::vector<LinhaLog> logsNovos() {
        const testkit::Rows lidas = rowsAsOwner(
            "SELECT id_integracao_log, coalesce(identificador, ''), coalesce(nvl(chave_caracter, chave), "
            "''), "
            "coalesce(situacao, ''), coalesce(informacoes, ''), coalesce(json_envio, ''), "
            "coalesce(json_retorno, ''), coalesce(mensagem_retorno, ''), "
            "coalesce(id_quilloryapi_contingencia::text, ''), id_integracao_recurso, resolve_integracao "
            "FROM kravo_mat.integracao_log WHERE id_integracao_log > " +
            ultimoLogDaDemo + " ORDER BY id_integracao_log");
        std::vector<LinhaLog> linhas;
        for (const std::vector<std::string>& c : lidas)
            linhas.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]});
        return linhas;
    }

    // A log row written as by an earlier exchange; returns its id. It does not count as new.
    double registrarLog(int idRecurso, const std::string& identificador, const std::string& chave,
                        const std::string& contingencia = "NULL") {
        ultimoLogDaDemo = asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, "
            "situacao, "
            "resolve_integracao, id_quilloryapi_contingencia) VALUES (" +
            std::to_string(idRecurso) + ", '" + identificador + "', '" + chave + "', 'OFFLINE', 1, " +
            contingencia + ") RETURNING id_integracao_log");
        return std::stod(ultimoLogDaDemo);
    }

    sim::PlantApiSimulator simulador{kUsuario, kSenha};
    int porta = 0;
    std::string ultimoLogDaDemo;
    std::unique_ptr<tQuilloryApi> cliente_;
};
