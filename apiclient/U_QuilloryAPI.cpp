/*
 * Sends plant data to a REST API as JSON built from the data module's queries, with PUT to send
 * and POST to withdraw. The integrar methods first read the production line's configuration,
 * because it sets the mode and contingency that runExchange relies on. runExchange then finds the
 * resource, builds client and document, sends when online, judges the answer, logs it, and only
 * then throws on failure. From a log row's identifier and key, exchangeFromLog rebuilds the
 * exchange for a re-send or a preview. Mode, contingency, service and HTTP client are shared
 * members that change from exchange to exchange, so one object can run only one exchange at a
 * time.
 */
#include "apiclient/U_QuilloryAPI.h"

#include <functional>

#include <charconv>
#include <cstdio>
#include <exception>
#include <regex>
#include <stdexcept>
#include <utility>

#include "catalogue/U_CatalogoIntegracao.h"
#include "frame/ModuleSettings.h"
#include "frame/U_Utilitarios.h"
#include "platform/db/FieldKind.h"
#include "platform/json/ReadableJsonWriter.h"
#include "platform/scope/ScopeExit.h"
#include "platform/text/Text.h"
#include "platform/values/Errors.h"

using platform::db::DateTime;
using platform::db::Field;
using platform::db::FieldKind;
using platform::db::Query;
using platform::db::Variant;
using platform::json::Json;

namespace {

// Resource names are bound to NOME_RECURSO in the look-up, so they must match the catalogue rows.
// Sending and withdrawing share one resource; only the verb tells the API which is meant.
constexpr const char* kReceptionResource = "Recebimento";
constexpr const char* kSlaughterScheduleResource = "EscalaAbate";
constexpr const char* kCarcassWeighingResource = "PesagemAbate";

// The identifiers are also what the re-send dispatches on.
constexpr const char* kSendReception = "enviarRecebimento (Ordem Compra Gado)";
// These texts are stored in the log and compared whole on a re-send, so changing one, even the
// part in brackets, would leave rows logged earlier without a re-send.
constexpr const char* kDeleteReception = "excluirRecebimento (Ordem Compra Gado)";
constexpr const char* kSendSlaughterSchedule = "enviarEscalaAbate (Data Abate)";
constexpr const char* kDeleteSlaughterSchedule = "excluirEscalaAbate (Data Abate)";
constexpr const char* kSendCarcassWeighings = "enviarPesagensAbate (id_lote_abate)";
constexpr const char* kDeleteCarcassWeighings = "excluirPesagensAbate (id_lote_abate)";

// An accepted exchange is logged as kExecuted the first time and as kResolved when it is a
// re-send.
constexpr const char* kExecuted = "Executada";
constexpr const char* kResolved = "Resolvido";
constexpr const char* kExecutionFailed = "Falha na Execução";
constexpr const char* kOffline = "Offline";

// Not JSON, so an answer that starts with it fails to parse in judgeAnswer and counts as a failure
// with the whole text as its message.
constexpr const char* kRequestError = "Erro na requisição";

// Fixed, zero-padded form with a 24-hour time, independent of any locale. The result takes 19
// characters for a four-digit year, well inside the buffer.
std::string dateTimeText(DateTime value) {
    const DateTime::Parts p = value.parts();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return text;
}

// The member value of a field, or null for a field the documents leave out.
Json fieldValue(const Field& field) {
    // gerarListaJSON drops a member whose value is null, so a null here removes the field from the
    // document instead of sending an explicit null.
    if (field.isNull()) {
        return nullptr;
    }
    switch (field.kind()) {
        case FieldKind::String:
            return field.asString();
        case FieldKind::Float:
            return field.asFloat();
        case FieldKind::Integer:
            return field.asInteger();
        case FieldKind::DateTime:
            return dateTimeText(field.asDateTime());
        default:
            return nullptr;
    }
}

// The query is closed first so that open runs it again with the new parameter instead of keeping
// the rows of the previous id.
void reopen(Query& query, const std::string& parameter, double id) {
    query.close();
    query.paramByName(parameter).setFloat(id);
    query.open();
}

void reopen(Query& query, const std::string& parameter, DateTime date) {
    query.close();
    query.paramByName(parameter).setDate(date);
    query.open();
}

// "1" and 1 count as 1, true does not. A value that cannot be compared with a number makes the whole
// answer unreadable.
bool isOne(const Json& value) {
    // Compared as a double, so 1.0 counts as 1 too.
    if (value.is_number()) {
        return value.get<double>() == 1;
    }
    if (value.is_boolean()) {
        return false;
    }
    if (value.is_string()) {
        return platform::db::parseFloat(value.get<std::string>()) == 1;
    }
    throw std::invalid_argument("result is not a number");
}

// A decoded string may hold NUL (\u0000), which no text column keeps: it becomes U+FFFD, as a raw NUL
// byte of the answer does, so that nothing after it is lost.
std::string valueText(const Json& value) {
    // A status that is not a string is kept as its JSON text: the number 404 becomes "404", and an
    // object is written out whole.
    if (!value.is_string())
        return value.dump();
    std::string text;
    for (const char c : value.get_ref<const std::string&>()) {
        if (c == '\0')
            text += "\xEF\xBF\xBD";
        else
            text += c;
    }
    return text;
}

// Sets result and message from the answer; any answer not made of an object with the members result
// and status is a failure whose message is the whole answer, blanks or nothing included. Only those two
// members are built, so a large answer costs little more than its text.
void judgeAnswer(const std::string& answer, TResultado& output) {
    try {
        const Json object = platform::json::parseJsonMembers(answer, {"result", "status"});
        if (!object.is_object()) {
            throw std::invalid_argument("the answer is not an object");
        }
        const Json& result = object.at("result");
        // A null result is a failure at once; status is not looked at, and the whole answer
        // becomes the message.
        if (result.is_null()) {
            output.result = false;
            output.mensagemRetorno = answer;
            return;
        }
        output.result = isOne(result);
        // With {"result":"1","status":"ok"} the outcome is true with the message "ok". A null
        // status is accepted as well and leaves the message empty.
        const Json& status = object.at("status");
        if (!status.is_null()) {
            output.mensagemRetorno = valueText(status);
        }
    } catch (const std::exception&) {
        // result may already be true here: {"result":1} sets it and then fails on the absent
        // status. It has to be put back to false.
        output.result = false;
        output.mensagemRetorno = answer;
    }
}

bool isBlank(std::string_view text) {
    return platform::trimmed(text).empty();
}

// A failure says what failed, also when the answer says nothing: it is logged and raised like the others.
std::string silentFailureMessage(const std::string& answer, const std::string& service) {
    // Reached only with a blank message. A blank answer means nothing came back; otherwise the API
    // did answer, but with an empty or blank status.
    if (isBlank(answer)) {
        return "A QuilloryAPI não respondeu a " + service + " (resposta vazia)";
    }
    return "A QuilloryAPI recusou " + service + " sem informar o motivo (status vazio)";
}

// A port is a whole number from 0 to 65535; a null port part reads as 0.
std::uint16_t readPort(const Field& portField) {
    if (portField.isNull()) {
        return 0;
    }
    const std::string text = portField.asString();
    std::uint16_t number = 0;
    // from_chars reports a value above 65535 as out of range, and the check on end refuses
    // trailing text. "8080" gives 8080, while "70000" fails on range and "8080/api" fails because
    // reading stops at the slash.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::runtime_error(
            "Porta de comunicação não detectada na url QuilloryAPI\" Por favor verifique");
    }
    return number;
}

// This text becomes the log key, so it has to stay in a form that readNumberKey accepts, or the
// exchange could not be sent again.
std::string numberText(double number) {
    return platform::db::formatFloat(number);
}

// Keys are read back in the form the exchanges write them, and in no other: a plain decimal number
// ("1001", "4001.0") and a date "dd/mm/yyyy".
double readNumberKey(const std::string& keyText) {
    // regex_match must cover the whole text, so "1e3", "+5" and " 5" are refused before parseFloat
    // sees them.
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
    if (!std::regex_match(keyText, number)) {
        throw platform::db::ConversionError("'" + keyText + "' is not a valid number");
    }
    return platform::db::parseFloat(keyText);
}

DateTime readDateKey(const std::string& keyText) {
    // Checks the shape only: a one-digit day or month passes, a two-digit year does not. Whether
    // the day exists in the calendar is left to DateTime::parse.
    static const std::regex date(R"([0-9]{1,2}/[0-9]{1,2}/[0-9]{4})");
    if (!std::regex_match(keyText, date)) {
        throw platform::db::ConversionError("'" + keyText + "' is not a valid date");
    }
    return DateTime::parse(keyText);
}

}  // namespace

Json gerarListaJSON(Query& query) {
    Json list = Json::array();
    // Starts again from the first row, so the cursor's earlier position does not matter, and
    // leaves the query at its end. A query without rows gives an empty array.
    for (query.first(); !query.eof(); query.next()) {
        Json row = Json::object();
        for (int i = 0; i < query.fieldCount(); ++i) {
            const Field& field = query.field(i);
            Json value = fieldValue(field);
            // Only null is dropped, so a zero is still sent. A row whose fields are all null stays
            // in the list as an empty object, which keeps one object per row.
            if (!value.is_null()) {
                row[platform::lowerCase(field.fieldName())] = std::move(value);
            }
        }
        list.push_back(std::move(row));
    }
    return list;
}

Json receptionDocument(TDMQuilloryAPI& dm, double id_ordem_compra_gado) {
    // Ties each member of the document to its query. A new section needs one entry here, and its
    // query must take the parameter id_ordem_compra_gado, since the loop below binds that name on
    // all of them.
    const std::pair<const char*, Query*> members[] = {
        {"cnpj", &dm.Q_recebimento_cnpj},
        {"recebimento", &dm.q_recebimento_gado},
        {"recebimento_item", &dm.q_recebimento_gado_item},
        {"recebimento_curral", &dm.q_recebimento_curral},
        {"recebimento_pesagens", &dm.q_recebimento_balancao},
        {"recebimento_npr", &dm.q_recebimento_nota_produtor},
        {"recebimento_npr_item", &dm.q_recebimento_nota_produtor_item},
    };
    // All queries are opened before any row is read, so an error in one of them surfaces before
    // any list is built.
    for (const auto& [name, query] : members) {
        reopen(*query, "id_ordem_compra_gado", id_ordem_compra_gado);
    }
    Json document = Json::object();
    for (const auto& [name, query] : members) {
        document[name] = gerarListaJSON(*query);
    }
    return document;
}

// Both lists are selected by the same date. A date without lots still gives a document with both
// members, each an empty array.
Json slaughterScheduleDocument(TDMQuilloryAPI& dm, DateTime data_abate) {
    reopen(dm.q_lote_abate, "data_abate", data_abate);
    reopen(dm.q_lote_abate_curral, "data_abate", data_abate);
    Json document = Json::object();
    document["lote_abate"] = gerarListaJSON(dm.q_lote_abate);
    document["lote_abate_curral"] = gerarListaJSON(dm.q_lote_abate_curral);
    return document;
}

Json carcassWeighingsDocument(TDMQuilloryAPI& dm, double id_lote_abate) {
    reopen(dm.q_lote_abate_cnpj, "id_lote_abate", id_lote_abate);
    reopen(dm.q_carcaca_pesagem, "id_lote_abate", id_lote_abate);
    reopen(dm.q_carcaca_pesagem_lote, "id_lote_abate", id_lote_abate);
    Json document = Json::object();
    document["cnpj"] = gerarListaJSON(dm.q_lote_abate_cnpj);
    // The member name is the one the slaughter schedule uses too, but the rows come from
    // q_carcaca_pesagem_lote, selected by lot, and not from q_lote_abate, which is selected by
    // date.
    document["lote_abate"] = gerarListaJSON(dm.q_carcaca_pesagem_lote);
    document["carcaca_pesagem"] = gerarListaJSON(dm.q_carcaca_pesagem);
    return document;
}

// The data module exists before this body runs, as its member is declared first. The look-up text
// is kept in SQLBuscaRecurso because buscarRecurso replaces the query's text and has to restore
// it.
tQuilloryApi::tQuilloryApi(platform::db::Database& dataBase)
    : FDataBase(dataBase), caFile_(ModuleSettings::load().apiCaFile) {
    carregarConfiguracaoApi();
    SQLBuscaRecurso = kResourceLookupSql;
    QBuscaRecurso = std::make_unique<Query>(FDataBase.aliasName());
    QBuscaRecurso->sql().assign({SQLBuscaRecurso});
}

tQuilloryApi::~tQuilloryApi() = default;

// Takes effect with the next exchange, because criarClienteHttp reads the value when it builds
// that exchange's client.
void tQuilloryApi::setReadTimeout(std::chrono::milliseconds timeout) {
    readTimeout_ = timeout;
}

void tQuilloryApi::carregarConfiguracaoApi() {
    Query query(FDataBase.aliasName());
    // The url is split at its second colon, the first being the one after the scheme: host is all
    // that comes before it and porta all that follows. Without a second colon INSTR gives 0, so
    // porta is the whole url and readPort throws.
    query.sql().assign({
        " SELECT SUBSTR(i.url,1,INSTR(i.url,':',1,2)-1) host",
        "       ,SUBSTR(i.url,INSTR(i.url,':',1,2)+1,LENGTH(i.url)) porta",
        "       ,i.usuario",
        "       ,i.senha",
        "   FROM kravo_mat.integracao_api i",
        "  WHERE nome = 'QUILLORYAPI'",
    });
    query.open();
    // Without a registered row the address stays empty and the port 0, and construction still
    // succeeds.
    if (query.isEmpty()) {
        return;
    }
    FHost = query.fieldByName("host").asString();
    FPorta = readPort(query.fieldByName("porta"));
    FUsuario = query.fieldByName("usuario").asString();
    FSenha = query.fieldByName("senha").asString();
}

// Has three outcomes: true with the service members set; an exception when the API is registered
// but lacks this resource; false when the API itself is not registered, which callers take as
// nothing to run.
bool tQuilloryApi::buscarRecurso(const std::string& resourceName) {
    QBuscaRecurso->close();
    // An earlier call may have left the text of the second look-up in this query, so the first one
    // is put back before its parameter is bound.
    QBuscaRecurso->sql().assign({SQLBuscaRecurso});
    QBuscaRecurso->paramByName("NOME_RECURSO").setString(resourceName);
    QBuscaRecurso->open();
    if (!QBuscaRecurso->isEmpty()) {
        FServicoIdRecurso = QBuscaRecurso->fieldByName("ID_INTEGRACAO_RECURSO").asInteger();
        FServico = QBuscaRecurso->fieldByName("STORED_PROCEDURE").asString();
        FServicoHost = FHost + FServico;
        return true;
    }
    // Clears the service of the previous exchange so that it cannot be taken for this resource's.
    FServico.clear();
    QBuscaRecurso->sql().assign(kRegisteredApiLines);
    QBuscaRecurso->open();
    if (!QBuscaRecurso->isEmpty()) {
        throw std::runtime_error("Recurso " + resourceName +
                                 " não parametrizado na QuilloryAPI! Por forvor verifique");
    }
    return false;
}

// An http:// address is reached with the absolute URL, which has no port, through a proxy at the API's
// own host and port. An https:// one is reached directly over TLS: through that proxy the client would
// ask the API itself to open a tunnel.
void tQuilloryApi::criarClienteHttp() {
    auto client = std::make_unique<platform::http::HttpClient>();
    if (usesTls()) {
        client->setCaFile(caFile_);
    } else {
        client->setProxy(FHost, FPorta);
    }
    client->setReadTimeout(readTimeout_);
    FHttpClient = std::move(client);
}

// The scheme is compared without regard to case. Any other address, including one without a
// scheme, goes through the proxy branch of criarClienteHttp.
bool tQuilloryApi::usesTls() const {
    return platform::lowerCase(FHost).starts_with("https://");
}

// No slash is added between address and service, so STORED_PROCEDURE has to bring its own: port
// 8443 and "/x" end in ":8443/x", but "x" would end in ":8443x".
std::string tQuilloryApi::requestUrl() const {
    return usesTls() ? FHost + ":" + std::to_string(FPorta) + FServico : FServicoHost;
}

void tQuilloryApi::definirModoOperacao(int mode) {
    // Any value other than 0 means offline, negative ones included.
    FModoOperacao = mode != 0 ? tModoOperacao::toffline : tModoOperacao::tonline;
}

void tQuilloryApi::buscarContingencia(const Query& configuration) {
    Query& contingency = DMQuilloryAPI->Q_QuilloryApi_Contingencia;
    contingency.close();
    contingency.paramByName("id_linha_producao")
        .setInteger(configuration.fieldByName("id_linha_producao").asInteger());
    contingency.open();
    // Kept as a Variant so that null can be told from an id; gravarLog turns null into 0.
    FidQuilloryAPIContingencia = contingency.fieldByName("id_quilloryapi_contingencia").value();
}

// Used for both the real exchange and the preview, which keeps the two texts in the same layout.
std::string tQuilloryApi::gerarTextoJSON(const Json& object) const {
    return platform::json::writeReadableJson(object);
}

// Never throws: a failed exchange comes back as a text starting with "Erro na requisição". Each
// exchange has a client of its own.
std::string tQuilloryApi::executarRequisicao(const std::string& jsonText, HttpVerb verb) {
    std::string answer;
    try {
        // The credentials are set on each request because the client is new for each exchange and
        // remembers nothing from the last one.
        FHttpClient->setBasicAuthentication(FUsuario, FSenha);
        answer = verb == HttpVerb::Put ? FHttpClient->put(requestUrl(), jsonText)
                                       : FHttpClient->post(requestUrl(), jsonText);
    } catch (const platform::http::HttpStatusError& error) {
        // Without a body the status is all there is to say.
        answer = kRequestError + FServico + (isBlank(error.body()) ? error.what() : error.body());
    } catch (const std::exception& error) {
        answer = kRequestError + FServico + error.what();
    }
    FHttpClient.reset();
    return answer;
}

// Answers come from the HTTP client already as valid UTF-8, so the answer is kept as received.
TResultado tQuilloryApi::tratarRetorno(const TResultado& exchange) {
    // Starts from an empty outcome and copies only the two texts, so no verdict or message from
    // before can remain.
    TResultado output;
    output.jsonEnvio = exchange.jsonEnvio;
    output.jsonRetorno = exchange.jsonRetorno;
    judgeAnswer(exchange.jsonRetorno, output);
    // runExchange throws only when there is a message, so a refusal with a blank one gets a text
    // here. Offline is left out, since an empty answer is normal there.
    if (!output.result && FModoOperacao == tModoOperacao::tonline && isBlank(output.mensagemRetorno)) {
        output.mensagemRetorno = silentFailureMessage(exchange.jsonRetorno, FServico);
    }
    if (output.result) {
        output.situacaoIntegracao = FResolve ? kResolved : kExecuted;
    } else {
        output.situacaoIntegracao = kExecutionFailed;
    }
    // Must come after the judgement: offline the answer is empty, which judgeAnswer counts as a
    // failure, and this turns it into an accepted outcome marked as offline.
    if (FModoOperacao == tModoOperacao::toffline) {
        output.result = true;
        output.situacaoIntegracao = kOffline;
    }
    FHttpClient.reset();
    return output;
}

void tQuilloryApi::gravarLog(const std::string& keyText, const std::string& identifierText,
                             const TResultado& outcome, double resourceId) {
    // The member itself is changed, so the 0 stays until a configuration or a log row is read
    // again.
    if (FidQuilloryAPIContingencia.isNull()) {
        FidQuilloryAPIContingencia = 0;
    }
    Query& log = DMQuilloryAPI->Q_InsereLog;
    // The record is filled by position, with the identifier before the key, whereas gravarLog
    // takes the key first. Mind the order when changing either.
    catalogue::bindLogRecord(
        log, {resourceId, identifierText, keyText, outcome.situacaoIntegracao, outcome.jsonEnvio,
              outcome.jsonRetorno, outcome.mensagemRetorno, FidQuilloryAPIContingencia});
    log.execSql();
}

void tQuilloryApi::readOperationMode(const Query& configuration) {
    definirModoOperacao(ModoOperacaoIntegracao(configuration));
    buscarContingencia(configuration);
}

// The failed exchange is logged before its exception leaves.
void tQuilloryApi::runExchange(TResultado& outcome, const PreparedExchange& prepared) {
    const Exchange& exchange = prepared.exchange;
    // An unregistered API ends here without log or exception. The outcome stays as passed in, with
    // result false and empty texts.
    if (!buscarRecurso(exchange.resource)) {
        return;
    }
    criarClienteHttp();
    // A query error while the document is built leaves from here, before gravarLog, so that
    // attempt gets no log row.
    const Json document = prepared.buildDocument();
    outcome.jsonEnvio = gerarTextoJSON(document);
    // Offline the document is still built and logged, but nothing is sent and jsonRetorno stays
    // empty.
    if (FModoOperacao == tModoOperacao::tonline) {
        outcome.jsonRetorno = executarRequisicao(outcome.jsonEnvio, exchange.verb);
    }
    outcome = tratarRetorno(outcome);
    gravarLog(exchange.keyText, exchange.identifierText, outcome, FServicoIdRecurso);
    // An online failure always has a message by now, because tratarRetorno fills in a blank one,
    // so each refusal reaches the caller as an exception.
    if (!outcome.result && !outcome.mensagemRetorno.empty()) {
        throw std::runtime_error(outcome.mensagemRetorno);
    }
}

tQuilloryApi::PreparedExchange tQuilloryApi::sendReceptionExchange(double id_ordem_compra_gado) {
    // Nothing is queried yet. The function captures the id by value and reads the data module only
    // when buildDocument is called, so the document holds the data of that moment.
    return {{kReceptionResource, HttpVerb::Put, kSendReception, numberText(id_ordem_compra_gado)},
            [id_ordem_compra_gado] { return receptionDocument(*DMQuilloryAPI, id_ordem_compra_gado); }};
}

// The API knows the order by its integration id, sent under the ERP's member name.
tQuilloryApi::PreparedExchange tQuilloryApi::deleteReceptionExchange(double id_ordem_compra_gado) {
    return {
        {kReceptionResource, HttpVerb::Post, kDeleteReception, numberText(id_ordem_compra_gado)},
        [id_ordem_compra_gado] {
            Query& order = DMQuilloryAPI->Q_OrdemCompraGado;
            reopen(order, "id_ordem_compra_gado", id_ordem_compra_gado);
            // The log key stays the ERP's own id while the document carries the integration id, so
            // a re-send looks the integration id up again from the order.
            return Json{{"id_ordem_compra_gado", order.fieldByName("id_ordem_compra_integracao").asFloat()}};
        }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::sendSlaughterScheduleExchange(DateTime data_abate) {
    // The key is the short date, which must match the form readDateKey accepts for the exchange to
    // be sent again.
    return {{kSlaughterScheduleResource, HttpVerb::Put, kSendSlaughterSchedule, data_abate.shortDate()},
            [data_abate] { return slaughterScheduleDocument(*DMQuilloryAPI, data_abate); }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::deleteSlaughterScheduleExchange(DateTime data_abate) {
    return {{kSlaughterScheduleResource, HttpVerb::Post, kDeleteSlaughterSchedule, data_abate.shortDate()},
            [data_abate] {
                // Only the date part is formatted, so the time of day in data_abate does not reach
                // the API.
                return Json{{"data_abate", dateTimeText(data_abate.date())}};
            }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::sendCarcassWeighingsExchange(double id_lote_abate) {
    return {{kCarcassWeighingResource, HttpVerb::Put, kSendCarcassWeighings, numberText(id_lote_abate)},
            [id_lote_abate] { return carcassWeighingsDocument(*DMQuilloryAPI, id_lote_abate); }};
}

tQuilloryApi::PreparedExchange tQuilloryApi::deleteCarcassWeighingsExchange(double id_lote_abate) {
    return {{kCarcassWeighingResource, HttpVerb::Post, kDeleteCarcassWeighings, numberText(id_lote_abate)},
            [id_lote_abate] {
                // Built from the id alone, without a query, so a withdrawal works even when the
                // lot's rows are gone.
                return Json{{"id_lote_abate", id_lote_abate}};
            }};
}

void tQuilloryApi::enviarRecebimento(TResultado& outcome, double id_ordem_compra_gado) {
    runExchange(outcome, sendReceptionExchange(id_ordem_compra_gado));
}

void tQuilloryApi::excluirRecebimento(TResultado& outcome, double id_ordem_compra_gado) {
    runExchange(outcome, deleteReceptionExchange(id_ordem_compra_gado));
}

void tQuilloryApi::enviarEscalaAbate(TResultado& outcome, DateTime data_abate) {
    runExchange(outcome, sendSlaughterScheduleExchange(data_abate));
}

void tQuilloryApi::excluirEscalaAbate(TResultado& outcome, DateTime data_abate) {
    runExchange(outcome, deleteSlaughterScheduleExchange(data_abate));
}

void tQuilloryApi::enviarPesagensAbate(TResultado& outcome, double id_lote_abate) {
    runExchange(outcome, sendCarcassWeighingsExchange(id_lote_abate));
}

void tQuilloryApi::excluirPesagensAbate(TResultado& outcome, double id_lote_abate) {
    runExchange(outcome, deleteCarcassWeighingsExchange(id_lote_abate));
}

// Any operation other than tInsere withdraws.
TResultado tQuilloryApi::integrateInConfiguredMode(const Query& configuration, tOperacao operacao,
                                                   const std::function<void(TResultado&)>& send,
                                                   const std::function<void(TResultado&)>& withdraw) {
    TResultado outcome;
    // Has to run before the exchange: runExchange takes the mode, and gravarLog the contingency,
    // from the members set here, which otherwise still hold the previous exchange's values.
    readOperationMode(configuration);
    (operacao == tOperacao::tInsere ? send : withdraw)(outcome);
    return outcome;
}

TResultado tQuilloryApi::integrarRecebimentoGado(double id_ordem_compra_gado, tOperacao operacao) {
    Query& configuration = DMQuilloryAPI->Q_LinhaProducaoOrdemCompra;
    reopen(configuration, "id_ordem_compra_gado", id_ordem_compra_gado);
    // A line that does not use the API gives an empty outcome: result is false, but there is no
    // status text, log row or exception, unlike a refused exchange, which throws.
    if (!UtilizaIntegApiQuillory(configuration)) {
        return {};
    }
    // Checked for sending as well as withdrawing, before the API is contacted or anything is
    // logged.
    if (configuration.fieldByName("id_ordem_compra_integracao").isNull()) {
        throw std::runtime_error("Ordem de Compra Integração não Informada!");
    }
    return integrateInConfiguredMode(
        configuration, operacao, [&](TResultado& r) { enviarRecebimento(r, id_ordem_compra_gado); },
        [&](TResultado& r) { excluirRecebimento(r, id_ordem_compra_gado); });
}

TResultado tQuilloryApi::integrarEscalaAbate(DateTime data_abate, tOperacao operacao) {
    Query& configuration = DMQuilloryAPI->Q_LinhaProducao;
    reopen(configuration, "data_abate", data_abate);
    if (!UtilizaIntegApiQuillory(configuration)) {
        return {};
    }
    // The lambdas capture by reference, which holds because integrateInConfiguredMode calls one of
    // them before returning and stores neither.
    return integrateInConfiguredMode(
        configuration, operacao, [&](TResultado& r) { enviarEscalaAbate(r, data_abate); },
        [&](TResultado& r) { excluirEscalaAbate(r, data_abate); });
}

// The mode is that of the production lines of the lot's date, not of the lot alone.
TResultado tQuilloryApi::integrarPesagensAbate(double id_lote_abate, DateTime data_abate,
                                               tOperacao operacao) {
    Query& configuration = DMQuilloryAPI->Q_LinhaProducao;
    // data_abate only selects the configuration; the document and the log key are made from the
    // lot id alone.
    reopen(configuration, "data_abate", data_abate);
    if (!UtilizaIntegApiQuillory(configuration)) {
        return {};
    }
    return integrateInConfiguredMode(
        configuration, operacao, [&](TResultado& r) { enviarPesagensAbate(r, id_lote_abate); },
        [&](TResultado& r) { excluirPesagensAbate(r, id_lote_abate); });
}

std::optional<tQuilloryApi::PreparedExchange> tQuilloryApi::exchangeFromLog(const Query& log) const {
    if (platform::upperCase(log.fieldByName("nomeAPI").asString()) != "QUILLORYAPI") {
        return std::nullopt;
    }
    const std::string identifierText = log.fieldByName("identificador").asString();
    const std::string keyText = log.fieldByName("chave").asString();
    // The identifier is matched before the key is read, so a key that does not read throws only
    // for a known identifier. For an unknown one the key is ignored and the result is empty.
    if (identifierText == kSendReception) {
        return sendReceptionExchange(readNumberKey(keyText));
    }
    if (identifierText == kDeleteReception) {
        return deleteReceptionExchange(readNumberKey(keyText));
    }
    if (identifierText == kSendSlaughterSchedule) {
        return sendSlaughterScheduleExchange(readDateKey(keyText));
    }
    if (identifierText == kDeleteSlaughterSchedule) {
        return deleteSlaughterScheduleExchange(readDateKey(keyText));
    }
    if (identifierText == kSendCarcassWeighings) {
        return sendCarcassWeighingsExchange(readNumberKey(keyText));
    }
    if (identifierText == kDeleteCarcassWeighings) {
        return deleteCarcassWeighingsExchange(readNumberKey(keyText));
    }
    return std::nullopt;
}

// The logged exchange is rebuilt from today's data and always sent, with the contingency of the
// logged row; the production line's settings are not read.
TResultado tQuilloryApi::resolverIntegracao(double id_log) {
    TResultado outcome;
    Query& log = DMQuilloryAPI->q_log_integracao;
    reopen(log, "id_integracao_log", id_log);
    // Taken from the logged row before runExchange, so that the log entry of the re-send carries
    // the same contingency.
    FidQuilloryAPIContingencia = log.fieldByName("id_quilloryapi_contingencia").value();
    // Set explicitly because an earlier exchange may have left the client offline, and then
    // nothing would be sent. The integrar methods set the mode again from their own configuration.
    FModoOperacao = tModoOperacao::tonline;
    // FResolve is true only while a logged exchange is sent again, also when it fails.
    FResolve = true;
    const platform::ScopeExit endResend{[this] { FResolve = false; }};
    if (const auto exchange = exchangeFromLog(log)) {
        runExchange(outcome, *exchange);
    }
    return outcome;
}

ResendPreview tQuilloryApi::previewResend(double id_log) {
    Query& log = DMQuilloryAPI->q_log_integracao;
    reopen(log, "id_integracao_log", id_log);
    ResendPreview preview;
    const auto exchange = exchangeFromLog(log);
    if (!exchange) {
        return preview;
    }
    // runExchange would quietly do nothing in this case; the preview throws instead, so that the
    // user learns that a re-send would have no effect.
    if (!buscarRecurso(exchange->exchange.resource)) {
        throw std::runtime_error("A API QUILLORYAPI não está cadastrada: um reenvio não enviaria nada.");
    }
    preview.runs = true;
    preview.identifierText = exchange->exchange.identifierText;
    preview.keyText = exchange->exchange.keyText;
    preview.resource = exchange->exchange.resource;
    preview.verb = exchange->exchange.verb == HttpVerb::Put ? "PUT" : "POST";
    // Calls the same builder as the re-send, so the text matches what would go out as long as the
    // data does not change in between.
    preview.jsonEnvio = gerarTextoJSON(exchange->buildDocument());
    return preview;
}
