#include "catalogue/U_CatalogoIntegracao.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "platform/db/Query.h"
#include "platform/text/Text.h"

namespace catalogue {
namespace {

using platform::db::Query;

void withLines(Query& q, std::initializer_list<std::string> lines) {
    for (const std::string& line : lines)
        q.sql().add(line);
}

bool hasRow(const std::string& sql) {
    Query q("Data_Base");
    q.sql().add(sql);
    q.open();
    return !q.isEmpty();
}

void runBlockLines(std::initializer_list<std::string> lines) {
    Query q("Data_Base");
    withLines(q, lines);
    q.execSql();
}

// The pieces of a target, read as the job queue reads its blocks: names (in lower case), numbers,
// texts between single quotes with '' for a quote, and the punctuation ( ) , . + - * /. Anything
// else (other quotes, comments, semicolons) is refused, so no text ends where the server would see
// it end differently.
struct TargetPart {
    enum Kind { Name, Number, Text, Punctuation } kind;
    std::string text;
    bool isPunctuation(char c) const { return kind == Punctuation && text.size() == 1 && text[0] == c; }
};

bool isNameChar(char c, bool first) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return letter || (!first && ((c >= '0' && c <= '9') || c == '$' || c == '#'));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t endOfDigits(const std::string& s, std::size_t i) {
    while (i < s.size() && isDigit(s[i]))
        ++i;
    return i;
}

std::vector<TargetPart> targetParts(const std::string& target) {
    std::vector<TargetPart> parts;
    std::size_t i = 0;
    while (i < target.size()) {
        const char c = target[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (target.compare(i, 2, "--") == 0 || target.compare(i, 2, "/*") == 0) {
            throw std::invalid_argument("comentários não são permitidos");
        } else if (isNameChar(c, true)) {
            std::size_t end = i + 1;
            while (end < target.size() && isNameChar(target[end], false))
                ++end;
            parts.push_back({TargetPart::Name, platform::lowerCase(target.substr(i, end - i))});
            i = end;
        } else if (isDigit(c) || (c == '.' && i + 1 < target.size() && isDigit(target[i + 1]))) {
            std::size_t end = endOfDigits(target, i);
            if (end < target.size() && target[end] == '.' && end + 1 < target.size() &&
                isDigit(target[end + 1]))
                end = endOfDigits(target, end + 1);
            parts.push_back({TargetPart::Number, target.substr(i, end - i)});
            i = end;
        } else if (c == '\'') {
            std::size_t end = i + 1;
            while (true) {
                end = target.find('\'', end);
                if (end == std::string::npos)
                    throw std::invalid_argument("um texto não fecha suas aspas");
                if (end + 1 < target.size() && target[end + 1] == '\'') {
                    end += 2;
                    continue;
                }
                break;
            }
            parts.push_back({TargetPart::Text, target.substr(i, end + 1 - i)});
            i = end + 1;
        } else if (std::string_view("(),.+-*/").find(c) != std::string_view::npos) {
            parts.push_back({TargetPart::Punctuation, std::string(1, c)});
            ++i;
        } else {
            throw std::invalid_argument(std::string("o caractere \"") + c + "\" não é permitido");
        }
    }
    return parts;
}

// The position after the argument list that opens at parts[openAt]: texts, numbers, NULL, SYSDATE,
// arithmetic, commas and parentheses.
std::size_t afterArguments(const std::vector<TargetPart>& parts, std::size_t openAt) {
    int depth = 0;
    for (std::size_t i = openAt; i < parts.size(); ++i) {
        const TargetPart& part = parts[i];
        if (part.isPunctuation('('))
            ++depth;
        else if (part.isPunctuation(')') && --depth == 0)
            return i + 1;
        else if (part.kind == TargetPart::Name && part.text != "null" && part.text != "sysdate")
            throw std::invalid_argument("o argumento \"" + part.text + "\" não é um valor literal");
        else if (part.isPunctuation('.'))
            throw std::invalid_argument("um argumento não é um valor literal");
    }
    throw std::invalid_argument("um parêntese não fecha");
}

}  // namespace

bool jobExists(int job, JobLookup lookup) {
    const std::string number = std::to_string(job);
    if (lookup == JobLookup::WithCountAlias)
        return hasRow("  SELECT 1 QTDE          FROM DBA_JOBS       WHERE JOB = " + number);
    return hasRow("  SELECT 1               FROM DBA_JOBS       WHERE JOB = " + number);
}

int nextJobNumber() {
    Query q("Data_Base");
    q.sql().add("  SELECT max(JOB) maior_job         FROM DBA_JOBS    ");
    q.open();
    const platform::db::Field& highest = q.fieldByName("MAIOR_JOB");
    return (highest.isNull() ? 0 : highest.asInteger()) + 1;
}

void createJob(int job, platform::db::DateTime nextRun, const std::string& interval,
               const std::string& block) {
    Query q("Data_Base");
    withLines(q, {"  BEGIN",
                  "     KRAVO_MAT.PKG_INTEGRACAO_RECURSO.CRIAR_JOB_INTEGRACAO_RECURSO(:job , :p_nextDate, "
                  ":p_interval , "
                  ":p_what); ",
                  "  END;"});
    q.paramByName("job").setFloat(job);
    q.paramByName("p_nextDate").setDateTime(nextRun);
    q.paramByName("p_interval").setString(interval);
    q.paramByName("p_what").setString(block);
    q.execSql();
}

void removeJob(int job) {
    runBlockLines(
        {"BEGIN",
         "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.DROP_JOB_INTEGRACAO_RECURSO(" + std::to_string(job) + "); ",
         "END;"});
}

void runJob(int job) {
    runBlockLines(
        {"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXECUTA_JOB(" + std::to_string(job) + "); ", "END;"});
}

JobState readJobState(int job, const std::string& alias) {
    Query q(alias);
    q.sql().add("select j.broken, j.failures, j.next_date, j.interval from dba_jobs j where j.job = " +
                std::to_string(job));
    q.open();
    JobState state;
    if (q.isEmpty())
        return state;
    state.exists = true;
    state.broken = q.fieldByName("BROKEN").asString() == "Y";
    state.failures = q.fieldByName("FAILURES").asInteger();
    state.nextRun = q.fieldByName("NEXT_DATE").value();
    state.interval = q.fieldByName("INTERVAL").asString();
    return state;
}

void reactivateJob(int job, platform::db::DateTime nextRun) {
    Query q("Data_Base");
    withLines(q, {"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.REATIVAR_JOB(:job, :p_next_date); ", "END;"});
    q.paramByName("job").setFloat(job);
    q.paramByName("p_next_date").setDateTime(nextRun);
    q.execSql();
}

TargetRefused::TargetRefused(const std::string& resource, const std::string& target,
                             const std::string& reason)
    : std::runtime_error("O alvo do recurso \"" + resource + "\" não foi executado: " + reason +
                         ". Um alvo é uma única chamada de procedimento com argumentos literais (" + target +
                         ").") {}

void requireSingleCall(const std::string& resource, const std::string& target) {
    try {
        const std::vector<TargetPart> parts = targetParts(target);
        std::size_t i = 0;
        for (int nameParts = 0;; ++nameParts) {
            if (nameParts == 3 || i == parts.size() || parts[i].kind != TargetPart::Name ||
                parts[i].text == "begin" || parts[i].text == "end")
                throw std::invalid_argument("o nome do procedimento é inválido");
            if (++i == parts.size() || !parts[i].isPunctuation('.'))
                break;
            ++i;
        }
        if (i < parts.size() && parts[i].isPunctuation('('))
            i = afterArguments(parts, i);
        if (i != parts.size())
            throw std::invalid_argument("há texto depois da chamada: \"" + parts[i].text + "\"");
    } catch (const std::invalid_argument& e) {
        throw TargetRefused(resource, target, e.what());
    }
}

void runOnDemand(const std::string& resource, const std::string& storedProcedure) {
    requireSingleCall(resource, storedProcedure);
    runBlockLines({"BEGIN", "  " + storedProcedure + "; ", "END;"});
}

void runInitialLoad(const std::string& resource, const std::string& storedProcedure, double resourceId) {
    const std::string procedure = storedProcedure.substr(0, storedProcedure.find('('));
    requireSingleCall(resource, procedure);
    Query q("Data_Base");
    withLines(q, {"BEGIN", "  " + procedure + "(:ID, :INICIAL);", "END;"});
    q.paramByName("ID").setFloat(resourceId);
    q.paramByName("INICIAL").setString("S");
    q.execSql();
}

void runResolution(const std::string& resource, const std::string& resolveProcedure, long long id) {
    requireSingleCall(resource, resolveProcedure);
    runBlockLines({"BEGIN", "  " + resolveProcedure + "(" + std::to_string(id) + "); ", "END;"});
}

ResolutionInProgress::ResolutionInProgress(long long logId) {
    runBlockLines({"BEGIN",
                   "  KRAVO_MAT.PKG_INTEGRACAO_LOG.INICIAR_RESOLUCAO(" + std::to_string(logId) + "); ",
                   "END;"});
}

ResolutionInProgress::~ResolutionInProgress() {
    try {
        runBlockLines({"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_LOG.ENCERRAR_RESOLUCAO; ", "END;"});
    } catch (const std::exception&) {
        // A connection that is gone takes its session setting with it.
    }
}

const std::vector<std::string>& insertLogLines() {
    static const std::vector<std::string> lines = [] {
        const std::string call = "  kravo_mat.pkg_integracao_log.inserir_log(";
        const std::string indent(call.size(), ' ');
        return std::vector<std::string>{"begin",
                                        call + ":p_id_integracao_recurso,",
                                        indent + ":p_identificador,",
                                        indent + ":p_chave,",
                                        indent + ":p_situacao,",
                                        indent + ":p_jsonenvio,",
                                        indent + ":p_jsonretorno,",
                                        indent + ":p_mensagemretorno,",
                                        indent + ":p_resolve_pendencia,",
                                        indent + ":p_id_quilloryapi_contingencia);",
                                        "end;"};
    }();
    return lines;
}

void bindLogRecord(Query& q, const LogRecord& record) {
    q.paramByName("p_id_integracao_recurso").setFloat(record.resourceId);
    q.paramByName("p_identificador").setString(record.identifierText);
    q.paramByName("p_chave").setString(record.keyText);
    q.paramByName("p_situacao").setString(record.status);
    q.paramByName("p_jsonenvio").setString(record.jsonEnvio);
    q.paramByName("p_jsonretorno").setString(record.jsonRetorno);
    q.paramByName("p_mensagemretorno").setString(record.mensagemRetorno);
    q.paramByName("p_resolve_pendencia").setInteger(0);
    q.paramByName("p_id_quilloryapi_contingencia").setValue(record.contingencyId);
}

void insertLog(const LogRecord& record) {
    Query q("Data_Base");
    q.sql().assign(insertLogLines());
    bindLogRecord(q, record);
    q.execSql();
}

}  // namespace catalogue
