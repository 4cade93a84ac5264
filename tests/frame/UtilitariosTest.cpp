/*
 * Calls the module's utility functions and compares their answers with data in a test database.
 * The fixture first hands the host's connection to the module, then inserts company 77 through
 * that same connection, so what a test stores on the host is what the functions read back. The
 * name, logo and lookup cases build on that row, while the cases about SQL text and unsaved
 * changes bring their own queries. One test stands outside the fixture because it must run while
 * the module has no connection.
 */
#include <gmock/gmock.h>

#include <QBuffer>
#include <QImage>

#include "frame/CompanyIdentity.h"
#include "frame/U_Utilitarios.h"
#include "platform/db/UpdateSql.h"
#include "platform/values/Errors.h"
#include "tests/frame/FrameTest.h"

using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;

namespace {

class Utilitarios : public FrameTest {
  protected:
    // The insert names neither logotipo nor uf; the logo and lookup tests count on both being
    // empty at the start.
    Utilitarios() {
        sync();
        testkit::exec(host.get(),
                      "insert into kravo_fis.empresa (codigo_empresa, razao_social) values "
                      "(77, 'Frigorífico São João Ltda')");
    }

    // The image goes as a binary parameter (format 1) with its length, because libpq reads a text
    // parameter up to the first zero byte and a bitmap holds zero bytes.
    void storeLogo(const std::string& bytes) {
        const char* values[] = {bytes.data()};
        const int lengths[] = {static_cast<int>(bytes.size())};
        const int formats[] = {1};
        PGresult* r =
            PQexecParams(host.get(), "update kravo_fis.empresa set logotipo = $1 where codigo_empresa = 77",
                         1, nullptr, values, lengths, formats, 0);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
};

}  // namespace

TEST_F(Utilitarios, ServerClockAndCompany) {
    // The difference is in days, so 2.0 / 86400 is two seconds. That leaves room for the fraction
    // of a second to_char cuts off and for the time between the two readings.
    EXPECT_LT(std::abs(DataHoraServidor() - DateTime::parseIso(onHost("select to_char(localtimestamp, "
                                                                      "'YYYY-MM-DD HH24:MI:SS')"))),
              2.0 / 86400);
    DataModule_Library->SetEmpresa(77);
    EXPECT_EQ(EmpresaAtual(), Variant(77));
    // The name comes back in capitals, accented letters included, although the row holds mixed
    // case; BuscaCampo returns the same column as stored.
    EXPECT_EQ(NomeEmpresa(77), "FRIGORÍFICO SÃO JOÃO LTDA");
    EXPECT_THROW(DataModule_Library->SetEmpresa(9999), platform::db::DatabaseError);
}

TEST(NomeEmpresaTest, AllCompaniesWithoutTouchingTheDatabase) {
    // The module's connection is not connected and has no server to log in to.
    ASSERT_FALSE(DataModule_Library->Database1.connected());
    // Zero and a negative code both give the fixed text. A query here would make the module try to
    // log in by itself.
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
    EXPECT_FALSE(DataModule_Library->Database1.connected());
}

TEST_F(Utilitarios, LogoOfTheCurrentCompanyOrNothing) {
    DataModule_Library->SetEmpresa(77);
    EXPECT_EQ(LogotipoEmpresa(), nullptr);  // no logo stored

    storeLogo("isto não é uma imagem");
    EXPECT_EQ(LogotipoEmpresa(), nullptr);

    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkRed);
    // Despite its name this array receives a BMP, as the format passed to save says.
    QByteArray png;
    QBuffer buffer(&png);
    logo.save(&buffer, "BMP");
    storeLogo(png.toStdString());
    const std::unique_ptr<QImage> loaded = LogotipoEmpresa();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), QSize(40, 20));
}

TEST_F(Utilitarios, BuscaCampoReturnsTheFirstValueOrNull) {
    EXPECT_EQ(BuscaCampo("KRAVO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 77).toString(),
              "Frigorífico São João Ltda");
    // Code 78 has no row. In the next check row 77 exists, but the extra condition on UF is added
    // to the key match and rules it out.
    EXPECT_TRUE(BuscaCampo("KRAVO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 78).isNull());
    EXPECT_TRUE(BuscaCampo("KRAVO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "UF = 'SP'", 77).isNull());
}

TEST_F(Utilitarios, AlternaBlocoSQLSwitchesTheApiBlockOffAndOn) {
    Query q;
    q.sql().add("select r.id_integracao_recurso from kravo_mat.integracao_recurso r");
    q.sql().add(" where r.nome_recurso <> :OUTRO");
    q.sql().add("/*API(I)*/ AND R.ID_INTEGRACAO_API = :ID_INTEGRACAO_API /*API(F)*/");
    q.sql().add(" order by r.id_integracao_recurso");
    q.paramByName("OUTRO").setString("x");
    q.paramByName("ID_INTEGRACAO_API").setFloat(1);
    q.open();

    AlternaBlocoSQL(q, {"API"}, false);
    EXPECT_FALSE(q.active());
    // Switched off, the two markers merge into one comment around the block, and the colon is
    // doubled so that the name no longer counts as a parameter: two parameters become one.
    EXPECT_EQ(q.sql()[2], "/*API(R) AND R.ID_INTEGRACAO_API = ::ID_INTEGRACAO_API API(R)*/");
    ASSERT_EQ(q.params().count(), 1);
    EXPECT_EQ(q.paramByName("OUTRO").value(), Variant("x"));
    q.open();  // the commented-out block needs no value

    AlternaBlocoSQL(q, {"API"}, true);
    EXPECT_EQ(q.sql()[2], "/*API(I)*/ AND R.ID_INTEGRACAO_API = :ID_INTEGRACAO_API /*API(F)*/");
    EXPECT_EQ(q.params().count(), 2);
    EXPECT_EQ(q.paramByName("OUTRO").value(), Variant("x"));
}

TEST_F(Utilitarios, RegistroAlteradoSeesUnsavedChanges) {
    // Declared before the query, which keeps its address, so that it is destroyed after the query.
    platform::db::UpdateSql none;
    Query q;
    q.sql().add(
        "select codigo_empresa, razao_social, logotipo from kravo_fis.empresa order by codigo_empresa");
    q.setCachedUpdates(true);
    q.setUpdateObject(&none);
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(&q));  // closed
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q));  // browsing

    q.append();
    EXPECT_FALSE(RegistroAlterado(&q));  // every field still null
    q.fieldByName("razao_social").setValue("Nova");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();

    q.first();
    q.edit();
    // The row is in edit state and a field was assigned, yet nothing counts as changed, because
    // the values are compared.
    q.fieldByName("razao_social").setValue(q.fieldByName("razao_social").asString());
    EXPECT_FALSE(RegistroAlterado(&q));  // same text
    q.fieldByName("logotipo").setValue(platform::db::Bytes{"\x42\x4d"});
    EXPECT_TRUE(RegistroAlterado(&q));
}

TEST_F(Utilitarios, ProductionLineSettingsAndIIf) {
    auto q = std::make_unique<Query>();
    q->sql().add("select 1 utiliza_integ_api_quillory, 2 modo_operacao_integracao from dual");
    q->open();
    EXPECT_TRUE(UtilizaIntegApiQuillory(*q));
    EXPECT_EQ(ModoOperacaoIntegracao(*q), 2);
    EXPECT_EQ(IIf(true, "sim", 0), Variant("sim"));
    // A null condition counts as false.
    EXPECT_EQ(IIf(Variant(), "sim", 0), Variant(0));
}
