#include "apiclient/U_QuilloryAPI.h"

#include <functional>

#include <charconv>
#include <cstdio>
#include <exception>
#include <regex>
#include <stdexcept>
#include <utility>

#include "catalogue/U_CatalogoIntegracao.h"
#include "frame/U_Utilitarios.h"
#include "platform/db/Errors.h"
#include "platform/db/FieldKind.h"
#include "platform/json/ReadableJsonWriter.h"
#include "platform/scope/ScopeExit.h"
#include "platform/text/Text.h"

using platform::db::DateTime;
using platform::db::Field;
using platform::db::FieldKind;
using platform::db::Query;
using platform::db::Variant;
using platform::json::Json;

namespace {

constexpr const char* kRecursoRecebimento = "Recebimento";
constexpr const char* kRecursoEscalaAbate = "EscalaAbate";
constexpr const char* kRecursoPesagemAbate = "PesagemAbate";

// The identifiers are also what the re-send dispatches on.
constexpr const char* kEnviarRecebimento = "enviarRecebimento (Ordem Compra Gado)";
constexpr const char* kExcluirRecebimento = "excluirRecebimento (Ordem Compra Gado)";
constexpr const char* kEnviarEscalaAbate = "enviarEscalaAbate (Data Abate)";
constexpr const char* kExcluirEscalaAbate = "excluirEscalaAbate (Data Abate)";
constexpr const char* kEnviarPesagensAbate = "enviarPesagensAbate (id_lote_abate)";
constexpr const char* kExcluirPesagensAbate = "excluirPesagensAbate (id_lote_abate)";

constexpr const char* kExecutada = "Executada";
constexpr const char* kResolvido = "Resolvido";
constexpr const char* kFalhaNaExecucao = "Falha na Execução";
constexpr const char* kOffline = "Offline";

constexpr const char* kErroNaRequisicao = "Erro na requisição";

std::string dateTimeText(DateTime valor) {
    const DateTime::Parts p = valor.parts();
    char texto[32];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return texto;
}

// The member value of a field, or null for a field the documents leave out.
Json fieldValue(const Field& campo) {
    if (campo.isNull()) {
        return nullptr;
    }
    switch (campo.kind()) {
        case FieldKind::String:
            return campo.asString();
        case FieldKind::Float:
            return campo.asFloat();
        case FieldKind::Integer:
            return campo.asInteger();
        case FieldKind::DateTime:
            return dateTimeText(campo.asDateTime());
        default:
            return nullptr;
    }
}

void abrir(Query& query, const std::string& parametro, double id) {
    query.close();
    query.paramByName(parametro).setFloat(id);
    query.open();
}

void abrir(Query& query, const std::string& parametro, DateTime data) {
    query.close();
    query.paramByName(parametro).setDate(data);
    query.open();
}

// "1" and 1 count as 1, true does not. A value that cannot be compared with a number makes the whole
// answer unreadable.
bool isOne(const Json& valor) {
    if (valor.is_number()) {
        return valor.get<double>() == 1;
    }
    if (valor.is_boolean()) {
        return false;
    }
    if (valor.is_string()) {
        return platform::db::parseFloat(valor.get<std::string>()) == 1;
    }
    throw std::invalid_argument("result is not a number");
}

// A decoded string may hold NUL (\u0000), which no text column keeps: it becomes U+FFFD, as a raw NUL
// byte of the answer does, so that nothing after it is lost.
std::string valueText(const Json& valor) {
    if (!valor.is_string())
        return valor.dump();
    std::string texto;
    for (const char c : valor.get_ref<const std::string&>()) {
        if (c == '\0')
            texto += "\xEF\xBF\xBD";
        else
            texto += c;
    }
    return texto;
}

// Sets result and message from the answer; any answer not made of an object with the members result
// and status is a failure whose message is the whole answer, blanks or nothing included. Only those two
// members are built, so a large answer costs little more than its text.
void judgeAnswer(const std::string& resposta, TResultado& saida) {
    try {
        const Json objeto = platform::json::parseJsonMembers(resposta, {"result", "status"});
        if (!objeto.is_object()) {
            throw std::invalid_argument("the answer is not an object");
        }
        const Json& result = objeto.at("result");
        if (result.is_null()) {
            saida.result = false;
            saida.mensagemRetorno = resposta;
            return;
        }
        saida.result = isOne(result);
        const Json& status = objeto.at("status");
        if (!status.is_null()) {
            saida.mensagemRetorno = valueText(status);
        }
    } catch (const std::exception&) {
        saida.result = false;
        saida.mensagemRetorno = resposta;
    }
}

// A port is a whole number from 0 to 65535; a null port part reads as 0.
std::uint16_t readPort(const Field& porta) {
    if (porta.isNull()) {
        return 0;
    }
    const std::string texto = porta.asString();
    std::uint16_t numero = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        throw std::runtime_error(
            "Porta de comunicação não detectada na url QuilloryAPI\" Por favor verifique");
    }
    return numero;
}

std::string numberText(double numero) {
    return platform::db::formatFloat(numero);
}

// Keys are read back in the form the exchanges write them, and in no other: a plain decimal number
// ("1001", "4001.0") and a date "dd/mm/yyyy".
double readNumberKey(const std::string& chave) {
    static const std::regex numero(R"(-?[0-9]+(\.[0-9]+)?)");
    if (!std::regex_match(chave, numero)) {
        throw platform::db::ConversionError("'" + chave + "' is not a valid number");
    }
    return platform::db::parseFloat(chave);
}

DateTime readDateKey(const std::string& chave) {
    static const std::regex data(R"([0-9]{1,2}/[0-9]{1,2}/[0-9]{4})");
    if (!std::regex_match(chave, data)) {
        throw platform::db::ConversionError("'" + chave + "' is not a valid date");
    }
    return DateTime::parse(chave);
}

}  // namespace

Json gerarListaJSON(Query& query) {
    Json lista = Json::array();
    for (query.first(); !query.eof(); query.next()) {
        Json linha = Json::object();
        for (int i = 0; i < query.fieldCount(); ++i) {
            const Field& campo = query.field(i);
            Json valor = fieldValue(campo);
            if (!valor.is_null()) {
                linha[platform::lowerCase(campo.fieldName())] = std::move(valor);
            }
        }
        lista.push_back(std::move(linha));
    }
    return lista;
}

Json receptionDocument(TDMQuilloryAPI& dm, double id_ordem_compra_gado) {
    const std::pair<const char*, Query*> membros[] = {
        {"cnpj", &dm.Q_recebimento_cnpj},
        {"recebimento", &dm.q_recebimento_gado},
        {"recebimento_item", &dm.q_recebimento_gado_item},
        {"recebimento_curral", &dm.q_recebimento_curral},
        {"recebimento_pesagens", &dm.q_recebimento_balancao},
        {"recebimento_npr", &dm.q_recebimento_nota_produtor},
        {"recebimento_npr_item", &dm.q_recebimento_nota_produtor_item},
    };
    for (const auto& [nome, query] : membros) {
        abrir(*query, "id_ordem_compra_gado", id_ordem_compra_gado);
    }
    Json documento = Json::object();
    for (const auto& [nome, query] : membros) {
        documento[nome] = gerarListaJSON(*query);
    }
    return documento;
}

Json slaughterScheduleDocument(TDMQuilloryAPI& dm, DateTime data_abate) {
    abrir(dm.q_lote_abate, "data_abate", data_abate);
    abrir(dm.q_lote_abate_curral, "data_abate", data_abate);
    Json documento = Json::object();
    documento["lote_abate"] = gerarListaJSON(dm.q_lote_abate);
    documento["lote_abate_curral"] = gerarListaJSON(dm.q_lote_abate_curral);
    return documento;
}

Json carcassWeighingsDocument(TDMQuilloryAPI& dm, double id_lote_abate) {
    abrir(dm.q_lote_abate_cnpj, "id_lote_abate", id_lote_abate);
    abrir(dm.q_carcaca_pesagem, "id_lote_abate", id_lote_abate);
    abrir(dm.q_carcaca_pesagem_lote, "id_lote_abate", id_lote_abate);
    Json documento = Json::object();
    documento["cnpj"] = gerarListaJSON(dm.q_lote_abate_cnpj);
    documento["lote_abate"] = gerarListaJSON(dm.q_carcaca_pesagem_lote);
    documento["carcaca_pesagem"] = gerarListaJSON(dm.q_carcaca_pesagem);
    return documento;
}

tQuilloryApi::tQuilloryApi(platform::db::Database& dataBase) : FDataBase(dataBase) {
    carregarConfiguracaoApi();
    SQLBuscaRecurso = kResourceLookupSql;
    QBuscaRecurso = std::make_unique<Query>(FDataBase.aliasName());
    QBuscaRecurso->sql().assign({SQLBuscaRecurso});
}

tQuilloryApi::~tQuilloryApi() = default;

void tQuilloryApi::setReadTimeout(std::chrono::milliseconds tempoLimite) {
    readTimeout_ = tempoLimite;
}

void tQuilloryApi::carregarConfiguracaoApi() {
    Query query(FDataBase.aliasName());
    query.sql().assign({
        " SELECT SUBSTR(i.url,1,INSTR(i.url,':',1,2)-1) host",
        "       ,SUBSTR(i.url,INSTR(i.url,':',1,2)+1,LENGTH(i.url)) porta",
        "       ,i.usuario",
        "       ,i.senha",
        "   FROM kravo_mat.integracao_api i",
        "  WHERE nome = 'QUILLORYAPI'",
    });
    query.open();
    if (query.isEmpty()) {
        return;
    }
    FHost = query.fieldByName("host").asString();
    FPorta = readPort(query.fieldByName("porta"));
    FUsuario = query.fieldByName("usuario").asString();
    FSenha = query.fieldByName("senha").asString();
}

bool tQuilloryApi::buscarRecurso(const std::string& nomeRecurso) {
    QBuscaRecurso->close();
    QBuscaRecurso->sql().assign({SQLBuscaRecurso});
    QBuscaRecurso->paramByName("NOME_RECURSO").setString(nomeRecurso);
    QBuscaRecurso->open();
    if (!QBuscaRecurso->isEmpty()) {
        FServicoIdRecurso = QBuscaRecurso->fieldByName("ID_INTEGRACAO_RECURSO").asInteger();
        FServico = QBuscaRecurso->fieldByName("STORED_PROCEDURE").asString();
        FServicoHost = FHost + FServico;
        return true;
    }
    FServico.clear();
    QBuscaRecurso->sql().assign(kRegisteredApiLines);
    QBuscaRecurso->open();
    if (!QBuscaRecurso->isEmpty()) {
        throw std::runtime_error("Recurso " + nomeRecurso +
                                 " não parametrizado na QuilloryAPI! Por forvor verifique");
    }
    return false;
}

// The request goes with the absolute URL, which has no port, through a proxy at the API's own host
// and port.
void tQuilloryApi::criarClienteHttp() {
    auto cliente = std::make_unique<platform::http::HttpClient>();
    cliente->setProxy(FHost, FPorta);
    cliente->setReadTimeout(readTimeout_);
    FHttpClient = std::move(cliente);
}

void tQuilloryApi::definirModoOperacao(int modo) {
    FModoOperacao = modo != 0 ? tModoOperacao::toffline : tModoOperacao::tonline;
}

void tQuilloryApi::buscarContingencia(const Query& configuracao) {
    Query& contingencia = DMQuilloryAPI->Q_QuilloryApi_Contingencia;
    contingencia.close();
    contingencia.paramByName("id_linha_producao")
        .setInteger(configuracao.fieldByName("id_linha_producao").asInteger());
    contingencia.open();
    FidQuilloryAPIContingencia = contingencia.fieldByName("id_quilloryapi_contingencia").value();
}

std::string tQuilloryApi::gerarTextoJSON(const Json& objeto) const {
    return platform::json::writeReadableJson(objeto);
}

// Never throws: a failed exchange comes back as a text starting with "Erro na requisição". Each
// exchange has a client of its own.
std::string tQuilloryApi::executarRequisicao(const std::string& textoJson, HttpVerb verb) {
    std::string resposta;
    try {
        FHttpClient->setBasicAuthentication(FUsuario, FSenha);
        resposta = verb == HttpVerb::Put ? FHttpClient->put(FServicoHost, textoJson)
                                         : FHttpClient->post(FServicoHost, textoJson);
    } catch (const platform::http::HttpStatusError& erro) {
        resposta = kErroNaRequisicao + FServico + erro.body();
    } catch (const std::exception& erro) {
        resposta = kErroNaRequisicao + FServico + erro.what();
    }
    FHttpClient.reset();
    return resposta;
}

// Answers come from the HTTP client already as valid UTF-8, so the answer is kept as received.
TResultado tQuilloryApi::tratarRetorno(const TResultado& troca) {
    TResultado saida;
    saida.jsonEnvio = troca.jsonEnvio;
    saida.jsonRetorno = troca.jsonRetorno;
    judgeAnswer(troca.jsonRetorno, saida);
    if (saida.result) {
        saida.situacaoIntegracao = FResolve ? kResolvido : kExecutada;
    } else {
        saida.situacaoIntegracao = kFalhaNaExecucao;
    }
    if (FModoOperacao == tModoOperacao::toffline) {
        saida.result = true;
        saida.situacaoIntegracao = kOffline;
    }
    FHttpClient.reset();
    return saida;
}

void tQuilloryApi::gravarLog(const std::string& chave, const std::string& identificador,
                             const TResultado& resultado, double idRecurso) {
    if (FidQuilloryAPIContingencia.isNull()) {
        FidQuilloryAPIContingencia = 0;
    }
    Query& log = DMQuilloryAPI->Q_InsereLog;
    catalogue::bindLogRecord(
        log, {idRecurso, identificador, chave, resultado.situacaoIntegracao, resultado.jsonEnvio,
              resultado.jsonRetorno, resultado.mensagemRetorno, FidQuilloryAPIContingencia});
    log.execSql();
}

void tQuilloryApi::readOperationMode(const Query& configuracao) {
    definirModoOperacao(ModoOperacaoIntegracao(configuracao));
    buscarContingencia(configuracao);
}

// The failed exchange is logged before its exception leaves.
void tQuilloryApi::runExchange(TResultado& resultado, const PreparedExchange& preparada) {
    const Exchange& troca = preparada.troca;
    if (!buscarRecurso(troca.recurso)) {
        return;
    }
    criarClienteHttp();
    const Json documento = preparada.buildDocument();
    resultado.jsonEnvio = gerarTextoJSON(documento);
    if (FModoOperacao == tModoOperacao::tonline) {
        resultado.jsonRetorno = executarRequisicao(resultado.jsonEnvio, troca.verb);
    }
    resultado = tratarRetorno(resultado);
    gravarLog(troca.chave, troca.identificador, resultado, FServicoIdRecurso);
    if (!resultado.result && !resultado.mensagemRetorno.empty()) {
        throw std::runtime_error(resultado.mensagemRetorno);
    }
}

tQuilloryApi::PreparedExchange tQuilloryApi::sendReceptionExchange(double id_ordem_compra_gado) {
    return {{kRecursoRecebimento, HttpVerb::Put, kEnviarRecebimento, numberText(id_ordem_compra_gado)},
            [id_ordem_compra_gado] { return receptionDocument(*DMQuilloryAPI, id_ordem_compra_gado); }};
}

// The API knows the order by its integration id, sent under the ERP's member name.
tQuilloryApi::PreparedExchange tQuilloryApi::deleteReceptionExchange(double id_ordem_compra_gado) {
    return {
        {kRecursoRecebimento, HttpVerb::Post, kExcluirRecebimento, numberText(id_ordem_compra_gado)},
        [id_ordem_compra_gado] {
            Query& ordem = DMQuilloryAPI->Q_OrdemCompraGado;
            abrir(ordem, "id_ordem_compra_gado", id_ordem_compra_gado);
            return Json{{"id_ordem_compra_gado", ordem.fieldByName("id_ordem_compra_integracao").asFloat()}};
        }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::sendSlaughterScheduleExchange(DateTime data_abate) {
    return {{kRecursoEscalaAbate, HttpVerb::Put, kEnviarEscalaAbate, data_abate.shortDate()},
            [data_abate] { return slaughterScheduleDocument(*DMQuilloryAPI, data_abate); }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::deleteSlaughterScheduleExchange(DateTime data_abate) {
    return {{kRecursoEscalaAbate, HttpVerb::Post, kExcluirEscalaAbate, data_abate.shortDate()}, [data_abate] {
                return Json{{"data_abate", dateTimeText(data_abate.date())}};
            }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::sendCarcassWeighingsExchange(double id_lote_abate) {
    return {{kRecursoPesagemAbate, HttpVerb::Put, kEnviarPesagensAbate, numberText(id_lote_abate)},
            [id_lote_abate] { return carcassWeighingsDocument(*DMQuilloryAPI, id_lote_abate); }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::deleteCarcassWeighingsExchange(double id_lote_abate) {
    return {{kRecursoPesagemAbate, HttpVerb::Post, kExcluirPesagensAbate, numberText(id_lote_abate)},
            [id_lote_abate] {
                return Json{{"id_lote_abate", id_lote_abate}};
            }};
}

void tQuilloryApi::enviarRecebimento(TResultado& resultado, double id_ordem_compra_gado) {
    runExchange(resultado, sendReceptionExchange(id_ordem_compra_gado));
}

void tQuilloryApi::excluirRecebimento(TResultado& resultado, double id_ordem_compra_gado) {
    runExchange(resultado, deleteReceptionExchange(id_ordem_compra_gado));
}

void tQuilloryApi::enviarEscalaAbate(TResultado& resultado, DateTime data_abate) {
    runExchange(resultado, sendSlaughterScheduleExchange(data_abate));
}

void tQuilloryApi::excluirEscalaAbate(TResultado& resultado, DateTime data_abate) {
    runExchange(resultado, deleteSlaughterScheduleExchange(data_abate));
}

void tQuilloryApi::enviarPesagensAbate(TResultado& resultado, double id_lote_abate) {
    runExchange(resultado, sendCarcassWeighingsExchange(id_lote_abate));
}

void tQuilloryApi::excluirPesagensAbate(TResultado& resultado, double id_lote_abate) {
    runExchange(resultado, deleteCarcassWeighingsExchange(id_lote_abate));
}

TResultado tQuilloryApi::integrateInConfiguredMode(const Query& configuracao, tOperacao operacao,
                                                   const std::function<void(TResultado&)>& enviar,
                                                   const std::function<void(TResultado&)>& excluir) {
    TResultado resultado;
    readOperationMode(configuracao);
    (operacao == tOperacao::tInsere ? enviar : excluir)(resultado);
    return resultado;
}

TResultado tQuilloryApi::integrarRecebimentoGado(double id_ordem_compra_gado, tOperacao operacao) {
    Query& configuracao = DMQuilloryAPI->Q_LinhaProducaoOrdemCompra;
    abrir(configuracao, "id_ordem_compra_gado", id_ordem_compra_gado);
    if (!UtilizaIntegApiQuillory(configuracao)) {
        return {};
    }
    if (configuracao.fieldByName("id_ordem_compra_integracao").isNull()) {
        throw std::runtime_error("Ordem de Compra Integração não Informada!");
    }
    return integrateInConfiguredMode(
        configuracao, operacao, [&](TResultado& r) { enviarRecebimento(r, id_ordem_compra_gado); },
        [&](TResultado& r) { excluirRecebimento(r, id_ordem_compra_gado); });
}

TResultado tQuilloryApi::integrarEscalaAbate(DateTime data_abate, tOperacao operacao) {
    Query& configuracao = DMQuilloryAPI->Q_LinhaProducao;
    abrir(configuracao, "data_abate", data_abate);
    if (!UtilizaIntegApiQuillory(configuracao)) {
        return {};
    }
    return integrateInConfiguredMode(
        configuracao, operacao, [&](TResultado& r) { enviarEscalaAbate(r, data_abate); },
        [&](TResultado& r) { excluirEscalaAbate(r, data_abate); });
}

// The mode is that of the production lines of the lot's date, not of the lot alone.
TResultado tQuilloryApi::integrarPesagensAbate(double id_lote_abate, DateTime data_abate,
                                               tOperacao operacao) {
    Query& configuracao = DMQuilloryAPI->Q_LinhaProducao;
    abrir(configuracao, "data_abate", data_abate);
    if (!UtilizaIntegApiQuillory(configuracao)) {
        return {};
    }
    return integrateInConfiguredMode(
        configuracao, operacao, [&](TResultado& r) { enviarPesagensAbate(r, id_lote_abate); },
        [&](TResultado& r) { excluirPesagensAbate(r, id_lote_abate); });
}

std::optional<tQuilloryApi::PreparedExchange> tQuilloryApi::exchangeFromLog(const Query& log) const {
    if (platform::upperCase(log.fieldByName("nomeAPI").asString()) != "QUILLORYAPI") {
        return std::nullopt;
    }
    const std::string identificador = log.fieldByName("identificador").asString();
    const std::string chave = log.fieldByName("chave").asString();
    if (identificador == kEnviarRecebimento) {
        return sendReceptionExchange(readNumberKey(chave));
    }
    if (identificador == kExcluirRecebimento) {
        return deleteReceptionExchange(readNumberKey(chave));
    }
    if (identificador == kEnviarEscalaAbate) {
        return sendSlaughterScheduleExchange(readDateKey(chave));
    }
    if (identificador == kExcluirEscalaAbate) {
        return deleteSlaughterScheduleExchange(readDateKey(chave));
    }
    if (identificador == kEnviarPesagensAbate) {
        return sendCarcassWeighingsExchange(readNumberKey(chave));
    }
    if (identificador == kExcluirPesagensAbate) {
        return deleteCarcassWeighingsExchange(readNumberKey(chave));
    }
    return std::nullopt;
}

// The logged exchange is rebuilt from today's data and always sent, with the contingency of the
// logged row; the production line's settings are not read.
TResultado tQuilloryApi::resolverIntegracao(double id_log) {
    TResultado resultado;
    Query& log = DMQuilloryAPI->q_log_integracao;
    abrir(log, "id_integracao_log", id_log);
    FidQuilloryAPIContingencia = log.fieldByName("id_quilloryapi_contingencia").value();
    FModoOperacao = tModoOperacao::tonline;
    // FResolve is true only while a logged exchange is sent again, also when it fails.
    FResolve = true;
    const platform::ScopeExit reenvio{[this] { FResolve = false; }};
    if (const auto troca = exchangeFromLog(log)) {
        runExchange(resultado, *troca);
    }
    return resultado;
}

ResendPreview tQuilloryApi::previewResend(double id_log) {
    Query& log = DMQuilloryAPI->q_log_integracao;
    abrir(log, "id_integracao_log", id_log);
    ResendPreview previa;
    const auto troca = exchangeFromLog(log);
    if (!troca) {
        return previa;
    }
    if (!buscarRecurso(troca->troca.recurso)) {
        throw std::runtime_error("A API QUILLORYAPI não está cadastrada: um reenvio não enviaria nada.");
    }
    previa.runs = true;
    previa.identificador = troca->troca.identificador;
    previa.chave = troca->troca.chave;
    previa.recurso = troca->troca.recurso;
    previa.verb = troca->troca.verb == HttpVerb::Put ? "PUT" : "POST";
    previa.jsonEnvio = gerarTextoJSON(troca->buildDocument());
    return previa;
}
