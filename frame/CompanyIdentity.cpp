/*
 * Looks up the company's name and logo in KRAVO_FIS.EMPRESA, each time with a query that lives
 * only for the call. NomeEmpresa lets database errors reach its caller, while LogotipoEmpresa and
 * documentAuthor turn a standard exception into an empty result, so that a report or document can
 * go on without them.
 */
#include "frame/CompanyIdentity.h"

#include <QImage>
#include <QString>

#include <exception>

#include "frame/U_Utilitarios.h"
#include "platform/db/Query.h"

using platform::db::Query;

std::string NomeEmpresa(double companyCode) {
    if (companyCode <= 0)
        return "<Todas>";
    Query q;
    q.sql().add("select RAZAO_SOCIAL NOME from KRAVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q.paramByName("empresa").setFloat(companyCode);
    q.open();
    // Upper case of the Latin letters the company names use, accented ones included.
    QString name = QString::fromStdString(q.fieldByName("NOME").asString());
    return name.toUpper().toStdString();
}

std::unique_ptr<QImage> LogotipoEmpresa() {
    try {
        Query q;
        q.sql().add("SELECT LOGOTIPO FROM KRAVO_FIS.EMPRESA");
        q.sql().add(" WHERE CODIGO_EMPRESA = KRAVO.PKG_KRAVO.GET_EMPRESA");
        q.open();
        if (q.isEmpty() || q.fieldByName("LOGOTIPO").isNull())
            return nullptr;
        const std::string data = q.fieldByName("LOGOTIPO").asBytes().data;
        auto image = std::make_unique<QImage>();
        // No format is passed, so QImage recognises it from the image data itself.
        if (!image->loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size())))
            return nullptr;
        return image;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string documentAuthor() {
    try {
        const double code = EmpresaAtual().toDouble();
        // The test keeps "<Todas>", NomeEmpresa's answer for codes of zero or less, out of the
        // author.
        return code > 0 ? NomeEmpresa(code) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}
