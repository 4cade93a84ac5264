#include "frame/U_Utilitarios.h"

#include <algorithm>
#include <cctype>

using platform::db::DataSetState;
using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;

DateTime DataHoraServidor() {
    Query q;
    q.sql().add("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    return q.fieldByName("Data").asDateTime();
}

Variant EmpresaAtual() {
    Query q;
    q.sql().add("select KRAVO.PKG_KRAVO.Get_Empresa EMPRESA from dual");
    q.open();
    return q.fieldByName("EMPRESA").asInteger();
}

Variant BuscaCampo(const std::string& tabela, const std::string& campo, const std::string& campoChave,
                   const std::string& condicao, const Variant& chave) {
    Query q;
    q.sql().add("SELECT " + campo + " FROM " + tabela + " WHERE " + campoChave + " = :1");
    if (!condicao.empty())
        q.sql().add("AND (" + condicao + ")");
    q.paramByName("1").setString(chave.toString());
    q.open();
    if (q.isEmpty())
        return Variant();
    return q.field(0).value();
}

bool RegistroAlterado(const Query* query) {
    if (!query || !query->active() || query->isEmpty())
        return false;
    for (int i = 0; i < query->fieldCount(); ++i) {
        const platform::db::Field& field = query->field(i);
        if (field.isBlob()) {
            if (field.blobModified())
                return true;
        } else if (query->state() == DataSetState::Edit) {
            if (field.newValue().toString() != field.oldValue().toString())
                return true;
        } else if (query->state() == DataSetState::Insert) {
            if (!field.isNull())
                return true;
        }
    }
    return false;
}

std::string SubstituiTudo(const std::string& texto, const std::string& procurado,
                          const std::string& substituto) {
    if (procurado.empty())
        return texto;
    std::string result;
    size_t from = 0;
    for (size_t at = texto.find(procurado); at != std::string::npos; at = texto.find(procurado, from)) {
        result.append(texto, from, at - from);
        result += substituto;
        from = at + procurado.size();
    }
    result.append(texto, from, std::string::npos);
    return result;
}

void AlternaBlocoSQL(Query& query, const std::vector<std::string>& blocos, bool ativar) {
    std::string texto = query.sql().text();
    for (const std::string& nome : blocos) {
        const std::string ativo_inicio = "/*" + nome + "(I)*/", ativo_fim = "/*" + nome + "(F)*/";
        const std::string removido_inicio = "/*" + nome + "(R)", removido_fim = nome + "(R)*/";
        const std::string& procuradoInicio = ativar ? removido_inicio : ativo_inicio;
        const std::string& procuradoFim = ativar ? removido_fim : ativo_fim;
        const std::string& novoInicio = ativar ? ativo_inicio : removido_inicio;
        const std::string& novoFim = ativar ? ativo_fim : removido_fim;
        while (true) {
            const size_t inicio = texto.find(procuradoInicio);
            const size_t fim = texto.find(procuradoFim);
            if (inicio == std::string::npos || fim == std::string::npos)
                break;
            const size_t fimBloco = fim + procuradoFim.size();
            if (fimBloco <= inicio)
                break;  // the end marker stands before the start: no block to switch
            std::string bloco = texto.substr(inicio, fimBloco - inicio);
            bloco = SubstituiTudo(bloco, procuradoInicio, novoInicio);
            bloco = SubstituiTudo(bloco, procuradoFim, novoFim);
            bloco = ativar ? SubstituiTudo(bloco, "::", ":") : SubstituiTudo(bloco, ":", "::");
            texto = texto.substr(0, inicio) + bloco + texto.substr(fimBloco);
        }
    }
    query.sql().setText(texto);
}

bool UtilizaIntegApiQuillory(const Query& configuracao) {
    return configuracao.fieldByName("utiliza_integ_api_quillory").asInteger() == 1;
}

int ModoOperacaoIntegracao(const Query& configuracao) {
    return configuracao.fieldByName("modo_operacao_integracao").asInteger();
}

Variant IIf(const Variant& condicao, const Variant& seVerdadeiro, const Variant& seFalso) {
    return condicao.toBool() ? seVerdadeiro : seFalso;
}
