/*
 * Builds a complete demonstration plant in a database that holds no company yet. The rows come
 * from constant tables in this file: companies, label layouts and graphics, parameters, lines,
 * users, a terminal, products, orders, station data, slaughter lots, internal labels and
 * pre-labels. There can also be a bulk of production box rows. createDemoPlant checks the options,
 * applies the schema, then runs every create step in a fixed order inside one write transaction.
 * Later steps rely on ids that earlier steps wrote: lot ids from lotId, order ids 1000 + line id,
 * and item ids numbered by walking kLines and then kProducts. addProductionRows rebuilds that item
 * numbering instead of reading it back. The public helpers derive barcodes from the same
 * constants, so what the station reads matches the inserted rows.
 */
#include "DemoPlant.h"

#include "BulkInsert.h"
#include "DemoStops.h"
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"
#include "settings/TerminalRights.h"
#include "users/Users.h"

#include <QSysInfo>
#include <iterator>

namespace norix::suite {

namespace {

using Row = QVariantMap;

// Demo rows are constants of this file: table and column names never come from outside.
void insert(db::Database& database, const QString& table, const Row& row) {
    // Columns and placeholders both come from the map's keys, which QVariantMap keeps sorted, so
    // they line up. Each ":COLUMN" placeholder is passed together with the same map. Example:
    // {{"B",2},{"A",1}} gives "INSERT INTO T (A,B) VALUES (:A,:B)".
    QStringList columns = row.keys();
    QStringList params;
    for (const QString& column : columns)
        params.append(u':' + column);
    database.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), params.join(u',')),
        row);
}

struct Line {
    int id;
    int empresa;
    QChar tipo;
    const char* descricao;
    bool etapas;
};
// Ids must stay unique, and the order matters. createDayOrders and addProductionRows both number
// order items by walking this array, so inserting or moving a line renumbers every later item.
constexpr Line kLines[] = {
    {1, 1, u'D', "DESOSSA SUÍNOS", false},  {2, 1, u'E', "EMBUTIDOS", false},
    {3, 1, u'M', "MIÚDOS", false},          {4, 1, u'I', "INDUSTRIALIZADOS", true},
    {5, 1, u'T', "TENDAL", false},          {6, 2, u'D', "DESOSSA FILIAL SUL", false},
    {7, 1, u'D', "ESTEIRA DESOSSA", false},
};
// The conveyor line: its boxes arrive packed and pre-labelled, and the station reads each box's
// pre-label before weighing it (again after every box, until the reading is cancelled).
constexpr int kLinhaEsteira = 7;

// The production lots: one per company and origin of its lines, for production and for reprints.
// The deboning production lot of a company keeps the company's number as its id and is lot 1.
struct LotOrigin {
    QChar tipo;    // line type
    QChar origem;  // the station's origin for it
    const char* nome;
};
// The array's order fixes the lot numbers. Entry i gives lot 2i+1 for production and 2i+2 for
// reprints, so reordering changes every PARAMETRO_LOTE number and id, and every item that points
// to one.
constexpr LotOrigin kLotOrigins[] = {{u'D', u'P', "DESOSSA"},
                                     {u'E', u'E', "EMBUTIDOS"},
                                     {u'M', u'M', "MIÚDOS"},
                                     {u'I', u'I', "INDUSTRIALIZADOS"},
                                     {u'T', u'T', "TENDAL"}};

// Position of the type in kLotOrigins. An unknown type falls back to 0, the deboning entry, and so
// shares deboning's lot numbers.
int lotIndex(QChar tipo) {
    for (int i = 0; i < int(std::size(kLotOrigins)); ++i)
        if (kLotOrigins[i].tipo == tipo)
            return i;
    return 0;
}
// Production lots take the odd numbers and reprint lots the even ones. Deboning gets 1 and 2,
// sausages 3 and 4, and so on up to carcasses with 9 and 10.
int lotNumber(QChar tipo, bool reimpressao) {
    return 2 * lotIndex(tipo) + (reimpressao ? 1 : 0) + 1;
}
// Only lot number 1 keeps the bare company number as its id; every other lot gets 100 × company +
// number. Company 1 thus gets ids 1 and 102 to 110, and company 2 (deboning only) gets 2 and 202.
// A company 1 sausage production lot (number 3) gets id 103.
int lotId(int empresa, QChar tipo, bool reimpressao) {
    const int numero = lotNumber(tipo, reimpressao);
    return numero == 1 ? empresa : 100 * empresa + numero;
}
// Lots and lot rights are created only for types a company actually runs. Company 2's only line
// (6) is deboning, so it gets just lots 2 and 202.
bool companyHasLine(int empresa, QChar tipo) {
    for (const Line& line : kLines)
        if (line.empresa == empresa && line.tipo == tipo)
            return true;
    return false;
}

// A product of the demo catalogue. seq is both its PRODUTO sequential key and its MATERIAL code,
// and codigo is the code printed on labels and encoded in EANs and pre-labels.
struct Product {
    int seq;
    int codigo;
    QChar tipo;  // the line type that makes it
    const char* descricao;
    double pesoLiquido;
    double pesoBruto;
    int diasValidade;
    int processo;   // on the line with process steps: the step that makes it
    int linha = 0;  // made on that line only (0: on every line of its type)
    bool makes(const Line& line) const { return tipo == line.tipo && (linha == 0 || linha == line.id); }
};
// Seqs 11 and 13 are absent here because createSlaughterLots and createInternalLabels insert those
// products themselves. Reusing those seqs would collide with them.
constexpr Product kProducts[] = {
    {1, 10101, u'D', "PERNIL SUÍNO SEM OSSO RESFRIADO CX 20KG", 20.0, 20.8, 20, 0},
    {2, 10102, u'D', "LOMBO SUÍNO RESFRIADO CX 18KG", 18.0, 18.7, 20, 0},
    {3, 10103, u'D', "PALETA SUÍNA SEM OSSO CONGELADA CX 20KG", 20.0, 20.8, 365, 0},
    {4, 20101, u'E', "LINGUIÇA TOSCANA CX 10KG", 10.0, 10.5, 60, 0},
    {5, 20102, u'E', "SALSICHA HOT DOG CX 12KG", 12.0, 12.6, 60, 0},
    {6, 30101, u'M', "FÍGADO SUÍNO CONGELADO CX 15KG", 15.0, 15.6, 365, 0},
    {7, 30102, u'M', "CORAÇÃO SUÍNO CONGELADO CX 10KG", 10.0, 10.5, 365, 0},
    {8, 40101, u'I', "PRESUNTO COZIDO CX 8KG", 8.0, 8.4, 90, 3},
    {9, 40102, u'I', "BACON FATIADO CX 6KG", 6.0, 6.3, 90, 2},
    {10, 50101, u'T', "MEIA CARCAÇA SUÍNA RESFRIADA", 45.0, 45.0, 7, 0},
    {12, 10105, u'D', "BARRIGA SUÍNA CONGELADA CX 15KG", 15.0, 15.6, 365, 0, kLinhaEsteira},
};
// The conveyor's product: weighed by its pre-label only.
constexpr int kProdutoPreEtiqueta = 10105;

// The product whose boxes the demo builds into pallets, and their boxes per pallet.
constexpr int kProdutoPallet = 10102;
// The product the demo packs at its standard weight: its boxes may be labelled several at once
// ("Múltiplas Etiquetas").
constexpr int kProdutoPesoPadrao = 10103;
// Goes into each loin item's QUANTIDADE_PRODUZIDA_PALLET, with unit 'C' (boxes).
constexpr int kCaixasPorPallet = 5;

// A demo login. Its tipos letters are matched against Line::tipo for label flags, line rights and
// lot rights. estorno is stored as TIPO_PERMISSAO_ESTORNO for every company in empresas.
struct User {
    const char* nome;
    const char* descricao;
    const char* tipos;  // line types the user may label
    QList<int> empresas;
    const char* estorno;  // reversal right, empty = none
    bool supervisor;
};

const QList<User>& users() {
    static const QList<User> list{
        {"OPERADOR1", "OPERADOR DE BALANÇA 1", "DEMIT", {1}, "U", false},
        {"OPERADOR2", "OPERADOR DE BALANÇA 2", "DMT", {1}, "", false},
        {"SUPERVISOR", "SUPERVISOR DE PRODUÇÃO", "DEMIT", {1, 2}, "T", true},
    };
    return list;
}

// The origin code of a line type's orders and products: deboning lines (D) make origin 'P'.
QChar origemOf(QChar tipo) {
    // Matches the origin column of kLotOrigins for each of the five types listed there.
    return tipo == u'D' ? u'P' : tipo;
}

// The file's descriptions are UTF-8 literals with accented letters. They pass through here before
// reaching the database.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The 12 leading digits are the prefix followed by the last five digits of the code, zero-padded.
// The prefix must therefore have 7 digits; otherwise ean13CheckDigit returns -1 and that text is
// appended.
QString ean13(const QString& prefix, int codigo) {
    // Example: prefix 7898765 and code 10101 give 789876510101. Its check digit is 7, so the EAN
    // is 7898765101017.
    const QString first12 = prefix + QStringLiteral("%1").arg(codigo % 100000, 5, 10, QLatin1Char('0'));
    return first12 + QString::number(ean13CheckDigit(first12));
}

// Rejects the password before anything is written.
void checkDemoPassword(const QString& password) {
    if (password.isEmpty())
        throw db::UserError(QStringLiteral("A password for the demo users is required."));
    // The station's password box turns every letter into lower case before the check.
    if (password != password.toLower())
        throw db::UserError(QStringLiteral(
            "The demo password must not contain upper-case letters: the station's password box "
            "turns typed letters into lower case."));
}

// A ZPL label whose <<NAME>> placeholders are named after the result columns of kCaixaSql. ^CI28
// selects UTF-8 so accented descriptions print, and ^BC prints the box number as a Code 128
// barcode.
const char* kCaixaTemplate =
    "^XA^CI28\n"
    "^FO40,30^A0N,36,36^FD<<DESCRICAO>>^FS\n"
    "^FO40,80^A0N,30,30^FDProduto: <<CODIGO_PRODUTO>>^FS\n"
    "^FO40,120^A0N,30,30^FDPeso liquido: <<PESO>> kg^FS\n"
    "^FO40,170^BY2^BCN,90,Y,N,N^FD<<NUMERO_CAIXA>>^FS\n"
    "^FO40,300^A0N,36,36^FD<<SEGUNDA_VIA>>^FS\n"
    "^XZ\n";
// The box's label reads the box's row: a second copy or a reprint shows what the box was
// registered with, and the second-copy mark the row carries.
const char* kCaixaSql =
    "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, L.NUMERO_CAIXA,\n"
    "       CAST(L.PESO AS NUMERIC(15,3)) PESO,\n"
    "       CASE WHEN L.SEGUNDA_VIA = 1 THEN '2ª VIA' ELSE '' END SEGUNDA_VIA\n"
    "  FROM NORIX_PCP.LOTE_ENTRADA L\n"
    "  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    " WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA AND L.PRODUCAO = 1";
// Prints the pallet id twice: once as large text and once as a Code 128 barcode.
const char* kPalletTemplate =
    "^XA^CI28\n"
    "^FO40,30^A0N,40,40^FDPALLET <<ID_PALLET>>^FS\n"
    "^FO40,90^BY3^BCN,100,Y,N,N^FD<<ID_PALLET>>^FS\n"
    "^XZ\n";
// Just echoes the bound :ID_PALLET as an integer column named like the template's only
// placeholder.
const char* kPalletSql = "SELECT CAST(:ID_PALLET AS INTEGER) ID_PALLET FROM DUAL";

// Must run before createUsers, createDayOrders and createDeboningItem, which reference these
// companies and the lot ids made here.
void createCompanies(db::Database& database) {
    insert(database, QStringLiteral("NORIX_FIS.EMPRESA"),
           {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", text("Frigorífico Demonstração Ltda")}, {"SIF", "1234"}});
    insert(database, QStringLiteral("NORIX_FIS.EMPRESA"),
           {{"CODIGO_EMPRESA", 2},
            {"RAZAO_SOCIAL", text("Frigorífico Demonstração Filial Sul")},
            {"SIF", "4321"}});
    // Each company's production lots: its order items are produced under the production lot of
    // their line's origin, and reprints take the reprint lot.
    for (int empresa : {1, 2})
        for (const LotOrigin& lot : kLotOrigins) {
            if (!companyHasLine(empresa, lot.tipo))
                continue;
            // Each type a company runs gets a pair of lots: a production lot (operation PR) and a
            // reprint lot (operation RE).
            for (bool reimpressao : {false, true}) {
                QString descricao = text(reimpressao ? "LOTE REIMPRESSÃO" : "LOTE PADRÃO");
                // Only the deboning production lot stays plain "LOTE PADRÃO". The others append
                // the origin's name, e.g. "LOTE PADRÃO EMBUTIDOS" or "LOTE REIMPRESSÃO DESOSSA".
                if (lot.tipo != u'D' || reimpressao)
                    descricao += u' ' + text(lot.nome);
                insert(database, QStringLiteral("NORIX_PCP.PARAMETRO_LOTE"),
                       {{"ID_PARAMETRO_LOTE", lotId(empresa, lot.tipo, reimpressao)},
                        {"CODIGO_EMPRESA", empresa},
                        {"NUMERO_LOTE", lotNumber(lot.tipo, reimpressao)},
                        {"DESCRICAO", descricao},
                        {"OPERACAO", reimpressao ? "RE" : "PR"},
                        {"ORIGEM", QString(lot.origem)}});
            }
        }
    // A single global configuration row, with id 1.
    insert(database, QStringLiteral("NORIX.CONFIG_NORIX"),
           {{"ID_CONFIG_NORIX", 1},
            {"UTILIZA_RENDIMENTO", 0},
            {"PERMITE_DATA_ABATE_IMPRES_ETQ", 0},
            {"UTILIZA_WF_PRODUCAO", 0}});
}

// Layout 1 is the box label that every material, product and order item points to. Layout 2 is the
// pallet label named by PARAMETROS.LAYOUT_PALLET_HOMOGENEO.
void createLayouts(db::Database& database) {
    const struct {
        int id;
        const char* descricao;
        const char* sql;
        const char* zpl;
    } layouts[] = {{1, "ETIQUETA CAIXA PRODUÇÃO", kCaixaSql, kCaixaTemplate},
                   {2, "ETIQUETA PALLET HOMOGÊNEO", kPalletSql, kPalletTemplate}};
    for (const auto& layout : layouts)
        insert(database, QStringLiteral("NORIX_VEN.LAYOUT_EXP"),
               {{"ID_LAYOUT_EXP", layout.id},
                {"DESCRICAO", text(layout.descricao)},
                {"TIPO", "ZPL"},
                {"ID_IDIOMA", 1},
                {"SQL", text(layout.sql)},
                {"ATIVO", 1},
                {"NOVO_LAYOUT", 1},
                {"LAYOUT_ETIQUETA", text(layout.zpl)}});
}

// A package of two small printer graphics (a logo and an inspection stamp, 8 x 8 dots each) that
// the production box layout needs: "&Carregar GRF" at the station sends them to the printer.
void createGraphics(db::Database& database) {
    // Package 1 groups the graphic files below. Its id is used by both ARQUIVOS_GRF and
    // LAYOUT_EXP_GRF.
    insert(database, QStringLiteral("NORIX_PCP.PACOTE_GRF"),
           {{"ID_PACOTE_GRF", 1}, {"DESCRICAO", text("LOGOTIPOS DA ETIQUETA DE CAIXA")}});
    const struct {
        int id;
        const char* nome;
        const char* arquivo;
    } arquivos[] = {{1, "LOGO.GRF", "~DGR:LOGO.GRF,8,1,FF818181818181FF\r\n"},
                    {2, "SIF.GRF", "~DGR:SIF.GRF,8,1,183C7EFFFF7E3C18\r\n"}};
    // Each file row stores the whole printer command as its content, under the file name it
    // declares.
    for (const auto& a : arquivos)
        insert(database, QStringLiteral("NORIX_PCP.ARQUIVOS_GRF"),
               {{"ID_ARQUIVOS_GRF", a.id},
                {"ID_PACOTE_GRF", 1},
                {"NOME_ARQUIVO", text(a.nome)},
                {"ARQUIVO", text(a.arquivo)}});
    // Ties the package to layout 1, the box label, and not to the pallet layout.
    insert(database, QStringLiteral("NORIX_VEN.LAYOUT_EXP_GRF"),
           {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", 1}});
}

// Writes one parameter row per company, plus the production places that the branch uses.
void createParameters(db::Database& database) {
    for (int empresa : {1, 2}) {
        // ID_PARAMETROS equals the company code. createUsers relies on that when it links the
        // branch's users to places under ID_PARAMETROS 2. PRODUCAO, REPROCESSAMENTO and
        // RECLASSIFICACAO are the movement type codes that createStationData inserts.
        insert(database, QStringLiteral("NORIX_PCP.PARAMETROS"),
               {{"ID_PARAMETROS", empresa},
                {"CODIGO_EMPRESA", empresa},
                {"PRODUCAO_POR_LOCAL", empresa == 2 ? 1 : 0},
                {"PRODUCAO", 101},
                {"REPROCESSAMENTO", 102},
                {"RECLASSIFICACAO", 103},
                {"HORA_INICIO_DIA", QDateTime(QDate(2000, 1, 1), QTime(5, 0))},
                {"INFORMAR_LAYOUT_REPROCESSO", 0},
                {"IMPRESSAO_AUTOMATICA_PRODUCAO", 1},  // a settled box is confirmed by itself
                {"IMPRESSAO_AUTOMATICA_MIUDOS", 0},
                {"IMPRESSAO_AUTOMATICA_TENDAL", 0},
                {"UTILIZA_ESTOCAGEM_PRODUCAO", 0},
                {"UTILIZA_ESTOCAGEM_MIUDOS", 0},
                {"TARA_CARRETILHA", 0.8},
                {"TARA_GANCHEIRA", 0.35},
                {"DESMONTAR_PALLET_LER_ETQ_EXP", 0},
                {"UTILIZA_CONTROLE_PARADAS", 0},
                {"LIMITE_TEMPO_ESTORNO_ETIQUETA", 60},
                {"ID_MOTIVO_ESTORNO", 1},  // the last label's reversal: "PESO INCORRETO"
                {"UTILIZA_COLETA_AMOSTRA_LOTE", 0},
                {"QUANTIDADE_SEGUNDA_VIA", 2},
                {"CONFIRMAR_PRODUTO_SAIDA_PROD", 0},
                {"UTILIZA_CONTROLE_PRODUCAO", 0},
                {"DIAS_LIMITE_PRODUCAO", 3},
                {"LAYOUT_PALLET_HOMOGENEO", 2},
                {"QUANTIDADE_MAX_ETIQ_MULTIPLA", 50},
                {"TEMPO_OCIOSO_CTRL_PARADAS", 10}});
    }
    // The branch registers production by production place.
    insert(database, QStringLiteral("NORIX_PCP.LOCAL_PRODUCAO"),
           {{"ID_LOCAL_PRODUCAO", 1}, {"DESCRICAO", "SALA DE CORTES"}});
    // Both places are granted to every user of company 2 in createUsers.
    insert(database, QStringLiteral("NORIX_PCP.LOCAL_PRODUCAO"),
           {{"ID_LOCAL_PRODUCAO", 2}, {"DESCRICAO", text("EXPEDIÇÃO")}});
}

// Must follow createCompanies. It also writes the three processes of the processed-goods line,
// which createStationData and the products' processo values refer to.
void createLines(db::Database& database) {
    for (const Line& line : kLines) {
        insert(database, QStringLiteral("NORIX_PCP.LINHA_PRODUCAO"),
               {{"ID_LINHA_PRODUCAO", line.id},
                {"CODIGO_EMPRESA", line.empresa},
                {"DESCRICAO", text(line.descricao)},
                {"ATIVA", 1},
                {"TIPO_PROCESSO", QString(line.tipo)},
                {"CODIGO_ALMOXARIFADO_PRODUCAO", 10},
                {"CODIGO_FABRICA", QStringLiteral("%1").arg(line.empresa, 3, 10, QLatin1Char('0'))},
                {"DESATIVAR_CONTROLE_PC_PRODUZ", 1},
                {"PERMITE_SELECIONAR_OP", 1},
                {"LOTE_ABATE_ETIQUETA_OP_DESTINO", 0},
                {"INFORMAR_QTDE_PECAS", 1},
                {"POSSUI_ETAPAS_PRODUCAO", line.etapas ? 1 : 0},
                {"LOCALIZA_OP_SAID_PROD_CODBARRA", 0},
                {"PERMITE_ALT_DT_IMPRES_SD_PRD", 1},
                {"UTILIZA_ESTEIRA_AUTOMATIZADA", line.id == kLinhaEsteira ? 1 : 0},
                {"OBRIGA_ORDEM_RECEBIMENTO_OP", 0},
                {"UTILIZA_PRE_ETQ_QUANTIDADE", 0},
                {"PRE_ETIQUETA_SAIDA_PRODUCAO", line.id == kLinhaEsteira ? 1 : 0},
                {"PRE_ETIQUETA_IDALFANUMERICO", 0},
                {"PRE_ETIQUETA_ID_TABELA_PCP", 0}});
    }
    // Processed goods are cooked (automatic output weighing), then sliced or packed (manual).
    const struct {
        // entrada and saida are the weighing modes of a step's input and output, each "M" or "A".
        int id;
        const char* descricao;
        const char* entrada;
        const char* saida;
    } processes[] = {{1, "COZIMENTO", "M", "A"}, {2, "FATIAMENTO", "A", "M"}, {3, "EMBALAGEM", "M", "M"}};
    // Numbers the steps 1 to 3 in array order, which here coincides with the process ids.
    int sequencia = 0;
    for (const auto& process : processes) {
        insert(database, QStringLiteral("NORIX_PCP.PROCESSO"),
               {{"ID_PROCESSO", process.id}, {"DESCRICAO_PROCESSO", text(process.descricao)}});
        ++sequencia;
        insert(database, QStringLiteral("NORIX_PCP.LINHA_PRODUCAO_PROCESSO"),
               {{"ID_LINHA_PRODUCAO_PROCESSO", process.id},
                {"ID_LINHA_PRODUCAO", 4},
                {"ID_PROCESSO", process.id},
                {"SEQUENCIA", sequencia},
                {"PESAGEM_ENTRADA", process.entrada},
                {"PESAGEM_SAIDA", process.saida},
                {"AGRUPAR", "N"},
                {"IMPRIMIR_ETIQUETA", *process.saida == 'M' ? 1 : 0},
                {"CODIGO_ALMOXARIFADO", 20}});
    }
}

// Creates each login, its employee row, and its rights per company. It returns the upper-cased
// names in the order of users().
QStringList createUsers(db::Database& database, const DemoOptions& options) {
    QStringList names;
    for (const User& user : users()) {
        // The prefix is applied before upper-casing, e.g. prefix "demo_" gives DEMO_OPERADOR1.
        // createDemoPlant builds the same names the same way.
        const QString name = (options.userPrefix + text(user.nome)).toUpper();
        createUser(database, name, options.password);
        names.append(name);
        // Each type letter in tipos switches on the matching label-printing flag below.
        const QString tipos = text(user.tipos);
        // Supervisors get the lot-change, second-copy, reprint and print-date rights; operators
        // get none of them.
        const int flag = user.supervisor ? 1 : 0;
        insert(database, QStringLiteral("NORIX_RH.FUNCIONARIO"),
               {{"USERNAME", name},
                {"NOME", text(user.descricao)},
                {"IMPRIMIR_ETIQUETA_DESOSSA", tipos.contains(u'D') ? 1 : 0},
                {"IMPRIMIR_ETIQUETA_MIUDOS", tipos.contains(u'M') ? 1 : 0},
                {"IMPRIMIR_ETIQUETA_TENDAL", tipos.contains(u'T') ? 1 : 0},
                {"IMPRIMIR_ETIQUETA_EMBUTIDOS", tipos.contains(u'E') ? 1 : 0},
                {"IMPRIMIR_ETIQ_INDUSTRIALIZADO", tipos.contains(u'I') ? 1 : 0},
                {"UTILIZA_PESO_PADRAO", 1},
                {"PERMITE_ALTERAR_LOTE_IMP_EQTA", flag},
                {"SOLICITA_SENHA_ALTERA_LOTE", 0},
                {"PERMITE_IMPRESSAO_2_VIA", flag},
                {"PERMITE_REIMPRESSAO_ETIQUETAS", flag},
                {"PERMITE_ALTERAR_DATA_IMPRESSA", flag}});
        // Everything below is repeated per company, so the supervisor gets rows for both 1 and 2.
        for (int empresa : user.empresas) {
            insert(database, QStringLiteral("NORIX.USUARIO_EMPRESA"),
                   {{"USUARIO", name}, {"CODIGO_EMPRESA", empresa}});
            // An empty estorno string means no reversal row: OPERADOR2 gets none.
            if (*user.estorno)
                insert(database, QStringLiteral("NORIX_PCP.PARAMETRO_USUARIO_ESTORNO"),
                       {{"CODIGO_EMPRESA", empresa},
                        {"USUARIO", name},
                        {"TIPO_PERMISSAO_ESTORNO", text(user.estorno)},
                        {"FORMA_LEITURA", "A"}});  // reader or typed
            for (const Line& line : kLines)
                if (line.empresa == empresa && tipos.contains(line.tipo))
                    insert(database, QStringLiteral("NORIX_PCP.USUARIO_LINHA_PRODUCAO"),
                           {{"USUARIO", name}, {"ID_LINHA_PRODUCAO", line.id}});
            // The lots of the line types the user labels.
            for (const LotOrigin& lot : kLotOrigins)
                if (companyHasLine(empresa, lot.tipo) && tipos.contains(lot.tipo))
                    for (bool reimpressao : {false, true})
                        insert(database, QStringLiteral("NORIX_PCP.PARAMETRO_LOTE_USUARIO"),
                               {{"ID_PARAMETRO_LOTE", lotId(empresa, lot.tipo, reimpressao)},
                                {"USUARIO", name}});
            // Company 2 registers production by place (PRODUCAO_POR_LOCAL), so its users get both
            // places.
            if (empresa == 2)
                for (int local : {1, 2})
                    insert(database, QStringLiteral("NORIX_PCP.LOCAL_PRODUCAO_USUARIO"),
                           {{"ID_PARAMETROS", 2}, {"ID_LOCAL_PRODUCAO", local}, {"USUARIO", name}});
        }
    }
    return names;
}

// Generic frames (see the header) at 9600 8N1.
// The scale simulator's generic frame: STX, stability marker, space, the weight in 8 columns with 3
// decimals, " kg", ETX.
Row frameSettings() {
    return {{"BITS_SEGUNDOS", 9600},
            {"BITS_DADOS", 8},
            {"BITS_PARADA", 1},
            {"PARIDADE", "NENHUM"},
            {"CONTROLE_FLUXO", "NENHUM"},
            {"INICIO_STRING", 2},
            {"FIM_STRING", 3},
            {"POSICOES_PESO", 4},
            {"TAMANHO_STRING", 8},
            {"NUMERO_DECIMAIS", 3},
            {"POSICOES_ESTAB", 2},
            {"CARACTER_ESTAB", "E"},
            {"CARACTER_ZERADA", "O"},
            {"UTILIZA_ESTABILIZACAO_BALANCA", 1},
            {"QUANTIDADE_VERIFICACAO_PESO", 3},
            {"SLEEP", 0},
            {"ARMAZENA_BUFFER", 0}};
}

// Writes one generic scale model, then one station parameter row and one default scale item per
// company. Both ids equal the company code.
void createTerminal(db::Database& database, const QString& terminal) {
    insert(database, QStringLiteral("NORIX_PCP.BALANCA"),
           {{"ID_BALANCA", 1}, {"NOME_MODELO_BALANCA", text("GENÉRICA")}, {"ROTINA", "G"}});
    for (int empresa : {1, 2}) {
        Row station = frameSettings();
        // QMap::insert with a map overwrites equal keys, so these station values win over
        // frameSettings where both set a key.
        station.insert({{"ID_PARAMETRO_BALANCA", empresa},
                        {"ESTACAO", terminal},
                        {"CODIGO_EMPRESA", empresa},
                        {"PORTA", "COM1"},
                        {"PORTA_IMPRESSORA_1", "GENERIC"},
                        {"RESOLUCAO_IMPRESSORA_ZEBRA", "1"},
                        {"NOME_ALIAS", text("BALANÇA DEMONSTRAÇÃO")},
                        {"UTILIZA_ESTABILIZACAO_BALANCAO", 0},
                        {"TERMINAL_SEM_PORTA_SERIAL", 0},
                        {"TROCAR_PROD_BALANCA_ZERADA", 0},
                        {"USA_SPOOL_IMPRESSAO_ETIQUETA", 0},
                        {"UTILIZA_RFID", 0},
                        {"TERMINAL_DIF", 0},
                        {"TIPO_LEITOR", "T"}});  // keyboard-wedge reader
        // The ids 1 and 2 written here are the station parameters that createStationData (network
        // scale, process assignments) and the company-2 place rights refer to.
        insert(database, QStringLiteral("NORIX_PCP.PARAMETRO_BALANCA"), station);
        Row item = frameSettings();
        item.insert({{"ID_PARAMETRO_BALANCA_ITEM", empresa},
                     {"ID_PARAMETRO_BALANCA", empresa},
                     {"ID_BALANCA", 1},
                     {"DESCRICAO_BALANCA", text("BALANÇA 1")},
                     {"PADRAO", 1},
                     {"COMUNICACAO", "S"},
                     {"PORTA", "COM1"},
                     {"PROTOCOLO_CAPTURA_PESO", 0},
                     {"DETECTAR_PORTA_SERIAL", 0},
                     {"TAMANHO_BUFFER", 0}});
        // The default scale (PADRAO 1), reached by serial link on COM1. The network scale added
        // later is item 3.
        insert(database, QStringLiteral("NORIX_PCP.PARAMETRO_BALANCA_ITEM"), item);
    }
    // The rights plant IT gives the demo machine: its terminal's name and printers on this machine
    // (the printer capture of scripts/run); no scale simulation file, no spool folder.
    const QString machine = settings::terminalMachineName();
    insert(database, QStringLiteral("NORIX_PCP.DIREITOS_TERMINAL"),
           {{"MAQUINA", machine}, {"NOME_TERMINAL", terminal}, {"PERMITE_ARQUIVO_BALANCA", 0}});
    insert(database, QStringLiteral("NORIX_PCP.DIREITOS_TERMINAL_ITEM"),
           {{"MAQUINA", machine}, {"TIPO", "HOST_IMPRESSORA"}, {"CHAVE", "127.0.0.1"}});
}

// Needs layout 1 from createLayouts. Each product gets a material, a product row and one EAN per
// company.
void createProducts(db::Database& database) {
    // The boxes: a carton whose pieces are wrapped in plastic.
    insert(database, QStringLiteral("NORIX_VEN.EMBALAGEM"),
           {{"ID_EMBALAGEM", 1},
            {"DESCRICAO", text("CAIXA PAPELÃO")},
            {"PESO", 0.85},
            {"UTILIZA_EMBALAGEM_PLASTICA", 1},
            {"PESO_EMBALAGEM_PLASTICA", 0.01},
            {"QUANTIDADE_EMBALAGEM", 12}});
    for (const Product& product : kProducts) {
        // Tendal carcasses are hung and classified: they get no box packaging, classification CCO,
        // hook use, and at most one piece.
        const bool carcaca = product.tipo == u'T';
        // The material shares the product's seq as its code.
        insert(database, QStringLiteral("NORIX_MAT.MATERIAL"),
               {{"CODIGO_MATERIAL", product.seq},
                {"DESCRICAO", text(product.descricao)},
                {"ID_LAYOUT_EXP", 1},
                {"CODIGO_ALMOXARIFADO", 10}});
        // Only the conveyor's product uses pre-weighing, and only kProdutoPesoPadrao allows a
        // standard weight, of type "A". Products of other lines leave the type null.
        insert(database, QStringLiteral("NORIX_VEN.PRODUTO"),
               {{"SEQUENCIAL_PRODUTO", product.seq},
                {"CODIGO_PRODUTO", product.codigo},
                {"DESCRICAO", text(product.descricao)},
                {"CODIGO_MATERIAL", product.seq},
                {"ID_EMBALAGEM", carcaca ? QVariant() : QVariant(1)},
                {"UTILIZA_PRE_PESAGEM", product.codigo == kProdutoPreEtiqueta ? 1 : 0},
                {"PESO_LIQUIDO", product.pesoLiquido},
                {"PESO_BRUTO", product.pesoBruto},
                {"UTILIZA_RECIPIENTE_INDUSTRIAL", 0},
                {"DIAS_VALIDADE", product.diasValidade},
                {"IMPRIMIR_ETIQUETA_PRODUCAO", 1},
                {"TIPO_UNIDADE_MEDIDA", "P"},
                {"PERMITE_PESO_PADRAO", product.codigo == kProdutoPesoPadrao ? 1 : 0},
                {"TIPO_PESO_PADRAO", product.codigo == kProdutoPesoPadrao ? QVariant("A") : QVariant()},
                {"TIPO_CLASSIFICACAO", carcaca ? QVariant("CCO") : QVariant()},
                {"UTILIZA_GANCHEIRA", carcaca ? 1 : 0},
                {"QTD_MINIMA_PECAS", 1},
                {"QTD_MAXIMA_PECAS", carcaca ? 1 : 60},
                {"RETORNO_MP_ETIQUETA_POR_PECA", 0},
                {"LOTE_ABATE_ETIQUETA", 0},
                {"ORIGEM", QString(origemOf(product.tipo))}});
        // Each company has its own GS1 company prefix.
        for (const auto& [empresa, prefixo] : {std::pair{1, "7898765"}, std::pair{2, "7898766"}})
            insert(database, QStringLiteral("NORIX_VEN.PRODUTO_EAN"),
                   {{"SEQUENCIAL_PRODUTO", product.seq},
                    {"CODIGO_EMPRESA", empresa},
                    {"CODIGO_EAN", ean13(QString::fromLatin1(prefixo), product.codigo)},
                    {"PADRAO", "13"}});
    }
}

// One day's orders, one per line, already started (an open history row 'A'), with an item for
// every product of the line's kind.
struct DayOrders {
    // The date of the orders, formatted into their descriptions and used for DATA_PROGRAMACAO at
    // midnight.
    QDate day;
    int firstOrder;  // the line's order is firstOrder + line id
    // Items are numbered firstItem+1, firstItem+2, and so on, across all lines in kLines order.
    int firstItem;   // items are numbered after it
    int prioridade;
    QDateTime startedAt;
    int quantidade;
    // Null leaves TOLERANCIA empty, as yesterday's orders do.
    QVariant tolerancia;
    bool withTraceability;  // an ORDEM_PRODUCAO row without a traced reception item
};

// Writes one order per line with its open history row, its ORDEM_PRODUCAO row when asked, and one
// item for each product the line makes.
void createDayOrders(db::Database& database, const DayOrders& orders) {
    const QDateTime dayStart(orders.day, QTime(0, 0));
    int item = orders.firstItem;
    for (const Line& line : kLines) {
        const int order = orders.firstOrder + line.id;
        insert(database, QStringLiteral("NORIX_PCP.TABELA_PCP"),
               {{"ID_TABELA_PCP", order},
                {"ID_LINHA_PRODUCAO", line.id},
                {"DESCRICAO", text(line.descricao) + u' ' + dayStart.toString(QStringLiteral("dd/MM/yyyy"))},
                {"ORIGEM", QString(origemOf(line.tipo))},
                {"SITUACAO", "A"},
                {"OPERACAO", "P"},
                {"PRIORIDADE", orders.prioridade},
                {"DATA_PROGRAMACAO", dayStart}});
        // The history row reuses the order id as its own id.
        insert(database, QStringLiteral("NORIX_PCP.HISTORICO_HORAS_TABELA_PCP"),
               {{"ID_HISTORICO_HORAS_TABELA_PCP", order},
                {"ID_TABELA_PCP", order},
                {"SITUACAO", "A"},
                {"DATA_INICIO", orders.startedAt}});
        // The ORDEM_PRODUCAO row takes the order's id. createSlaughterLots later links lots to
        // ORDEM_PRODUCAO 1001, which therefore exists only when today's orders are built with
        // traceability.
        if (orders.withTraceability)
            insert(
                database, QStringLiteral("NORIX_PCP.ORDEM_PRODUCAO"),
                {{"ID_ORDEM_PRODUCAO", order}, {"ID_TABELA_PCP", order}, {"ID_RECEPCAO_ITEM_RASTREADO", 0}});
        // Priorities restart at 1 on each order.
        int prioridade = 0;
        for (const Product& product : kProducts) {
            if (!product.makes(line))
                continue;
            // The loin's boxes are built into pallets of a few boxes, each closed pallet labelled
            // with the company's homogeneous-pallet layout.
            const bool pallet = product.codigo == kProdutoPallet;
            insert(database, QStringLiteral("NORIX_PCP.ITEM_TABELA_PCP"),
                   {{"ID_ITEM_TABELA_PCP", ++item},
                    {"ID_TABELA_PCP", order},
                    {"SEQUENCIAL_PRODUTO", product.seq},
                    {"SITUACAO", "A"},
                    {"PRIORIDADE_PRODUCAO", ++prioridade},
                    {"ID_PROCESSO", line.etapas ? QVariant(product.processo) : QVariant()},
                    {"QUANTIDADE_PRODUZIR", orders.quantidade},
                    {"QUANTIDADE_PRODUZIDA", 0},
                    {"TOLERANCIA", orders.tolerancia},
                    {"IMPRIME_ETIQUETA_PALLET", pallet ? 1 : 0},
                    {"QUANTIDADE_PRODUZIDA_PALLET", pallet ? QVariant(kCaixasPorPallet) : QVariant()},
                    {"UNIDADE_PRODUZIDA_PALLET", pallet ? QVariant(QStringLiteral("C")) : QVariant()},
                    {"ENDERECAR_AUTOMATICAMENTE", 0},
                    {"PALLET_DISTINTO", 0},
                    {"ID_LAYOUT_EXP", 1},
                    {"ID_PARAMETRO_LOTE", lotId(line.empresa, line.tipo, false)},
                    {"ID_IDIOMA", 1}});
        }
    }
}

// Today's orders (1000 + line).
void createOrders(db::Database& database) {
    // Uses the server's clock, so orders, slaughter lot numbers and production rows follow the
    // database's date and not the client's.
    const QDateTime now = database.serverTime();
    // Today's orders are 1001 to 1007 with items 1 to 17, priority 1, started now, 2000 to
    // produce, tolerance 5, and with an ORDEM_PRODUCAO row.
    createDayOrders(database, {now.date(), 1000, 0, 1, now, 2000, 5, true});
}

// What the station reads besides the plant: movement types, label numbering, a second (network)
// scale on the terminal, yesterday's orders beside today's, a contract and client on today's
// deboning order, and the processed-goods products this terminal makes.
void createStationData(db::Database& database) {
    // The codes 101 to 103 are the ones PARAMETROS names for production, reprocessing and
    // reclassification.
    const struct {
        int codigo;
        const char* descricao;
        const char* especie;
    } movimentos[] = {
        {101, "PRODUÇÃO", "PRD"}, {102, "REPROCESSAMENTO", "REP"}, {103, "RECLASSIFICAÇÃO", "RCL"}};
    for (const auto& m : movimentos)
        insert(database, QStringLiteral("NORIX_MAT.TIPO_MOVIMENTACAO"),
               {{"CODIGO_TIPO_MOVIMENTACAO", m.codigo},
                {"DESCRICAO", text(m.descricao)},
                {"CODIGO_ESPECIE", m.especie}});
    // The motives of a second copy and of a reversal.
    const struct {
        // Reversal motive 1 is the one PARAMETROS.ID_MOTIVO_ESTORNO names.
        int id;
        const char* descricao;
    } motivosSegundaVia[] = {{1, "ETIQUETA DANIFICADA"}, {2, "ETIQUETA ILEGÍVEL"}, {3, "CAIXA REEMBALADA"}},
      motivosEstorno[] = {{1, "PESO INCORRETO"}, {2, "PRODUTO INCORRETO"}, {3, "CAIXA DANIFICADA"}};
    for (const auto& m : motivosSegundaVia)
        insert(database, QStringLiteral("NORIX_PCP.MOTIVO_SEGUNDA_VIA"),
               {{"ID_MOTIVO_SEGUNDA_VIA", m.id}, {"DESCRICAO", text(m.descricao)}});
    for (const auto& m : motivosEstorno)
        insert(database, QStringLiteral("NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO"),
               {{"ID_MOTIVO_ESTORNO", m.id}, {"DESCRICAO", text(m.descricao)}});
    // Nine-digit box numbers, the same width addProductionRows uses for NUMERO_CAIXA.
    for (int empresa : {1, 2})
        insert(database, QStringLiteral("NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA"),
               {{"CODIGO_EMPRESA", empresa}, {"FORMATO_NUMERO_CAIXA", "000000000"}, {"IMPRIME_EMPRESA", 1}});

    // The network scale is item 3, after items 1 and 2 from createTerminal. It hangs on station
    // parameter 1 (company 1) but is not the default scale.
    Row tcp = frameSettings();
    tcp.insert({{"ID_PARAMETRO_BALANCA_ITEM", 3},
                {"ID_PARAMETRO_BALANCA", 1},
                {"ID_BALANCA", 1},
                {"DESCRICAO_BALANCA", text("BALANÇA 2 (REDE)")},
                {"PADRAO", 0},
                {"COMUNICACAO", "I"},
                {"IP", "127.0.0.1"},
                {"IP_PORTA", 4001},
                {"PROTOCOLO_CAPTURA_PESO", 0},
                {"DETECTAR_PORTA_SERIAL", 0},
                {"TAMANHO_BUFFER", 0}});
    insert(database, QStringLiteral("NORIX_PCP.PARAMETRO_BALANCA_ITEM"), tcp);

    // The contract and the client must exist before the update below refers to them.
    insert(database, QStringLiteral("NORIX_PCP.CONTRATO"),
           {{"ID_CONTRATO", 1}, {"DESCRICAO", text("EXPORTAÇÃO ÁSIA")}});
    insert(database, QStringLiteral("NORIX_FIN.CLIENTE"),
           {{"CODIGO_CLIENTE", 501}, {"RAZAO_SOCIAL", "MERCADO CENTRAL LTDA"}});
    database.execute(
        QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET ID_CONTRATO = 1, CODIGO_CLIENTE = 501 "
                       "WHERE ID_TABELA_PCP = 1001"));

    // Yesterday's orders (2000 + line), started at six in the morning, of a lower priority.
    const QDate yesterday = database.serverTime().date().addDays(-1);
    // Yesterday's orders are 2001 to 2007 with items 101 to 117, priority 2, started at six, 500
    // to produce, no tolerance and no ORDEM_PRODUCAO.
    createDayOrders(database,
                    {yesterday, 2000, 100, 2, QDateTime(yesterday, QTime(6, 0)), 500, QVariant(), false});

    // The terminal packs and slices on the processed-goods line: it makes those products.
    int assignment = 0;
    // 2 and 3 are the LINHA_PRODUCAO_PROCESSO ids of slicing and packing from createLines. They
    // get assignments 1 and 2 on station parameter 1.
    for (const int processo : {2, 3}) {
        insert(database, QStringLiteral("NORIX_PCP.LINHA_PRODUCAO_PROC_TERMINAL"),
               {{"ID_LINHA_PRODUCAO_PROC_TERM", ++assignment},
                {"ID_LINHA_PRODUCAO_PROCESSO", processo},
                {"ID_PARAMETRO_BALANCA", 1},
                {"TIPO", "S"}});
        // Products whose processo matches: bacon for slicing and ham for packing.
        for (const Product& product : kProducts)
            if (product.processo == processo)
                insert(database, QStringLiteral("NORIX_PCP.LINHA_PROC_TERMINAL_PRODUTO"),
                       {{"ID_LINHA_PRODUCAO_PROC_TERM", assignment}, {"SEQUENCIAL_PRODUTO", product.seq}});
    }
}

// A deboning product of its own (20 days of shelf life, boxes of 1 to 60 pieces), with its EAN in
// each company and an item on today's deboning order, whose id it returns.
struct ItemDesossa {
    // seq must avoid the seqs used in kProducts.
    int seq;
    int codigo;
    const char* descricao;
    double pesoLiquido;
    double pesoBruto;
    // The item id on order 1001; 900 and 910 lie beyond today's items 1 to 17 and yesterday's 101
    // to 117.
    int item;
    int prioridade;
    bool loteAbateEtiqueta;     // the box lists the slaughter lots of its pieces
    bool exigeEtiquetaInterna;  // the pieces' internal labels are read before weighing
};

// Adds the material, the product, both EANs and an item on order 1001. It returns 1001, the order
// id, not the item id.
int createDeboningItem(db::Database& database, const ItemDesossa& p) {
    insert(database, QStringLiteral("NORIX_MAT.MATERIAL"),
           {{"CODIGO_MATERIAL", p.seq},
            {"DESCRICAO", text(p.descricao)},
            {"ID_LAYOUT_EXP", 1},
            {"CODIGO_ALMOXARIFADO", 10}});
    insert(database, QStringLiteral("NORIX_VEN.PRODUTO"),
           {{"SEQUENCIAL_PRODUTO", p.seq},
            {"CODIGO_PRODUTO", p.codigo},
            {"DESCRICAO", text(p.descricao)},
            {"CODIGO_MATERIAL", p.seq},
            {"ID_EMBALAGEM", 1},
            {"UTILIZA_PRE_PESAGEM", 0},
            {"PESO_LIQUIDO", p.pesoLiquido},
            {"PESO_BRUTO", p.pesoBruto},
            {"UTILIZA_RECIPIENTE_INDUSTRIAL", 0},
            {"DIAS_VALIDADE", 20},
            {"IMPRIMIR_ETIQUETA_PRODUCAO", 1},
            {"TIPO_UNIDADE_MEDIDA", "P"},
            {"PERMITE_PESO_PADRAO", 0},
            {"UTILIZA_GANCHEIRA", 0},
            {"QTD_MINIMA_PECAS", 1},
            {"QTD_MAXIMA_PECAS", 60},
            {"RETORNO_MP_ETIQUETA_POR_PECA", 0},
            {"LOTE_ABATE_ETIQUETA", p.loteAbateEtiqueta ? 1 : 0},
            {"EXIGE_ETIQUETA_INTERNA", p.exigeEtiquetaInterna ? 1 : 0},
            {"ORIGEM", QString(origemOf(u'D'))}});
    for (const auto& [empresa, prefixo] : {std::pair{1, "7898765"}, std::pair{2, "7898766"}})
        insert(database, QStringLiteral("NORIX_VEN.PRODUTO_EAN"),
               {{"SEQUENCIAL_PRODUTO", p.seq},
                {"CODIGO_EMPRESA", empresa},
                {"CODIGO_EAN", ean13(QString::fromLatin1(prefixo), p.codigo)},
                {"PADRAO", "13"}});
    const int ordem = 1000 + 1;  // today's deboning order
    insert(database, QStringLiteral("NORIX_PCP.ITEM_TABELA_PCP"),
           {{"ID_ITEM_TABELA_PCP", p.item},
            {"ID_TABELA_PCP", ordem},
            {"SEQUENCIAL_PRODUTO", p.seq},
            {"SITUACAO", "A"},
            {"PRIORIDADE_PRODUCAO", p.prioridade},
            {"QUANTIDADE_PRODUZIR", 2000},
            {"QUANTIDADE_PRODUZIDA", 0},
            {"TOLERANCIA", 5},
            {"IMPRIME_ETIQUETA_PALLET", 0},
            {"ENDERECAR_AUTOMATICAMENTE", 0},
            {"PALLET_DISTINTO", 0},
            {"ID_LAYOUT_EXP", 1},
            {"ID_PARAMETRO_LOTE", lotId(1, u'D', false)},
            {"ID_IDIOMA", 1}});
    // createSlaughterLots uses this value as the ORDEM_PRODUCAO id that createDayOrders gave order
    // 1001.
    return ordem;
}

// A deboning product whose boxes list the slaughter lots their pieces come from: today's deboning
// order has it as an item, and the order's raw material is two slaughter lots (typed at the
// station by their sequence, 1 and 2).
constexpr int kProdutoLoteAbate = 10104;

// Adds the product with seq 11 as item 900 (priority 10), then two slaughter lots linked to order
// 1001's ORDEM_PRODUCAO.
void createSlaughterLots(db::Database& database) {
    const int ordem = createDeboningItem(database, {11, kProdutoLoteAbate, "COSTELA SUÍNA RESFRIADA CX 15KG",
                                                    15.0, 15.6, 900, 10, true, false});
    // The lot numbers take the date's six digits (yyMMdd) times ten plus the lot, so lots 1 and 2
    // end in 1 and 2 after the date.
    const QDate hoje = database.serverTime().date();
    for (int lote : {1, 2}) {
        insert(database, QStringLiteral("NORIX_PEC.LOTE_ABATE"),
               {{"ID_LOTE_ABATE", lote},
                {"NUMERO_LOTE", hoje.toString(QStringLiteral("yyMMdd")).toInt() * 10 + lote},
                {"SEQUENCIA", lote}});
        insert(database, QStringLiteral("NORIX_PCP.ORDEM_PRODUCAO_LOTE"),
               {{"ID_ORDEM_PRODUCAO_LOTE", lote}, {"ID_ORDEM_PRODUCAO", ordem}, {"ID_LOTE_ABATE", lote}});
    }
}

// A deboning product whose boxes need the internal labels of their pieces read before weighing:
// today's deboning order has it as an item, and its pieces were labelled earlier for that item
// (30 labels, the codes listed by `demoInternalLabels`).
constexpr int kProdutoEtiquetaInterna = 10106;
constexpr int kItemEtiquetaInterna = 910;
constexpr int kEtiquetasInternas = 30;

// Adds the product with seq 13 as item 910 (priority 11), then one internal label per code from
// demoInternalLabels.
void createInternalLabels(db::Database& database) {
    createDeboningItem(database, {13, kProdutoEtiquetaInterna, "FILÉ MIGNON SUÍNO RESFRIADO CX 12KG", 12.0,
                                  12.5, kItemEtiquetaInterna, 11, false, true});
    // The same list the public helper returns, so the stored codes match what it gives out. Ids
    // run 1 to 30.
    const QStringList codigos = demoInternalLabels();
    for (int i = 0; i < codigos.size(); ++i)
        insert(database, QStringLiteral("NORIX_PCP.ETIQUETA_INTERNA"),
               {{"ID_ETIQUETA_INTERNA", i + 1}, {"CODIGO_BARRA", codigos[i]}});
}

// The conveyor's pre-labels, printed at packing for today's boxes of its product: any order may
// weigh them but the last, packed for today's conveyor order.
struct DemoPreLabel {
    // pecas is the piece count encoded in the barcode. ordemDoDia ties the label to today's
    // conveyor order.
    int id;
    int pecas;
    bool ordemDoDia;
};
// Only 1005 is tied to today's conveyor order (1007); the other four carry order 0.
constexpr DemoPreLabel kPreEtiquetas[] = {
    {1001, 12, false}, {1002, 12, false}, {1003, 10, false}, {1004, 12, false}, {1005, 8, true}};

// The barcode is 24 digits: the product code in 9, the pre-label id in 10, then "000", then the
// pieces in 2. Example: 1005 with 8 pieces gives 000010105000000100500008.
QString preLabelBarcode(const DemoPreLabel& pre) {
    const auto digitos = [](int valor, int largura) {
        return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
    };
    return digitos(kProdutoPreEtiqueta, 9) + digitos(pre.id, 10) + QStringLiteral("000") +
           digitos(pre.pecas, 2);
}

void createPreLabels(db::Database& database) {
    // Finds the product's seq (12) by code. It stays 0 if no product has that code.
    int seq = 0;
    for (const Product& product : kProducts)
        if (product.codigo == kProdutoPreEtiqueta)
            seq = product.seq;
    for (const DemoPreLabel& pre : kPreEtiquetas)
        insert(database, QStringLiteral("NORIX_PCP.PRE_ETIQUETA"),
               {{"ID_PRE_ETIQUETA", pre.id},
                {"ID_LINHA_PRODUCAO", kLinhaEsteira},
                {"PECAS", pre.pecas},
                {"ID_TABELA_PCP", pre.ordemDoDia ? 1000 + kLinhaEsteira : 0},
                {"SEQUENCIAL_PRODUTO", seq},
                {"AMOSTRA", "N"}});
}

// Lets createDemoPlant skip production rows when the entry table is missing.
bool tableExists(db::Database& database, const QString& schema, const QString& table) {
    // On SQLite the schema and table are folded into one upper-case name, e.g.
    // NORIX_PCP_LOTE_ENTRADA.
    if (database.isSqlite())
        return database
                   .scalar(QStringLiteral(
                               "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = :n"),
                           {{QStringLiteral("n"), schema.toUpper() + u'_' + table.toUpper()}})
                   .toInt() > 0;
    // Otherwise information_schema is asked with lower-case schema and table names.
    return database
               .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                      "WHERE table_schema = :s AND table_name = :n"),
                       {{QStringLiteral("s"), schema.toLower()}, {QStringLiteral("n"), table.toLower()}})
               .toInt() > 0;
}

// Boxes of the day's orders, as the station registers them, spread over the products of each
// order. The ids continue after the rows already there; the sequences move past them.
qint64 addProductionRows(db::Database& database, qint64 count, const QString& terminal) {
    // New ids start after the current maximum, so an empty table starts at 1.
    const qint64 firstId =
        database
            .scalar(QStringLiteral("SELECT COALESCE(MAX(ID_LOTE_ENTRADA), 0) FROM NORIX_PCP.LOTE_ENTRADA"))
            .toLongLong() +
        1;
    const QDateTime now = database.serverTime();
    const QDateTime today(now.date(), QTime(0, 0));
    struct ItemRow {
        int id;
        const Product* product;
        const Line* line;
    };
    // Rebuilds today's item numbering (firstItem 0) without querying: items 1 to 17 in kLines then
    // kProducts order. Any change to createDayOrders' numbering must be mirrored here.
    std::vector<ItemRow> items;  // as createOrders numbers them
    int item = 0;
    for (const Line& line : kLines) {
        for (const Product& product : kProducts)
            if (product.makes(line))
                items.push_back({++item, &product, &line});
    }
    BulkInsert rows(
        database, QStringLiteral("NORIX_PCP.LOTE_ENTRADA"),
        {QStringLiteral("ID_LOTE_ENTRADA"), QStringLiteral("NUMERO_CAIXA"), QStringLiteral("DATA_PRODUCAO"),
         QStringLiteral("DATA_ETIQUETA"), QStringLiteral("SEQUENCIAL_PRODUTO"), QStringLiteral("PESO"),
         QStringLiteral("QUANTIDADE"), QStringLiteral("PRODUCAO"), QStringLiteral("REPROCESSAMENTO"),
         QStringLiteral("CANCELADO"), QStringLiteral("ID_ITEM_TABELA_PCP"), QStringLiteral("NOME_TERMINAL"),
         QStringLiteral("ID_TABELA_PCP"), QStringLiteral("ID_LINHA_PRODUCAO"),
         QStringLiteral("ID_PROCESSO")});
    // The rows take the items in turn: row i takes items[i % 17], so row 17 returns to item 1.
    for (qint64 i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        const ItemRow& row = items[size_t(i % qint64(items.size()))];
        // The weight is the net weight plus up to 0.078 kg. Example: id 10 of a 20 kg product
        // gives 20 + 3 × 0.013 = 20.039.
        const double peso = row.product->pesoLiquido + double(id % 7) * 0.013;
        // The values follow the column list of rows exactly. The box number is the id padded to
        // nine digits. The label time steps back one second per row still to come, so the last row
        // is one second before now; the step wraps back to now every 36000 rows (ten hours). Each
        // row points to today's order 1000 + line.
        rows.add({id, QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0')), today,
                  now.addSecs(-(count - i) % 36000), row.product->seq, peso, 1, 1, 0, 0, row.id, terminal,
                  1000 + row.line->id, row.line->id,
                  row.line->etapas ? QVariant(row.product->processo) : QVariant()});
    }
    // Writes the final partial batch; it has to run before the transaction commits.
    rows.finish();
    const qint64 lastId = firstId + count - 1;
    // Both sequences are pushed to at least lastId, so later ids and box numbers drawn from them
    // do not repeat the ones written here.
    for (const char* sequence : {"NORIX_PCP.SQ_LOTE_ENTRADA", "NORIX_PCP.SQ_NUMERO_CAIXA"}) {
        const QString name = QString::fromLatin1(sequence);
        // On SQLite the sequences live as rows of NORIX_SEQUENCIA, and the value only moves up,
        // never down.
        if (database.isSqlite())
            database.execute(
                QStringLiteral("UPDATE NORIX_SEQUENCIA SET VALOR = :v WHERE NOME = :n AND VALOR < :v"),
                {{QStringLiteral("v"), lastId}, {QStringLiteral("n"), name}});
        else
            database.scalar(QStringLiteral("SELECT setval(:n, GREATEST(:v, nextval(:n)))"),
                            {{QStringLiteral("v"), lastId}, {QStringLiteral("n"), name.toLower()}});
    }
    return rows.rowsWritten();
}

}  // namespace

// Returns -1 unless the input is exactly 12 ASCII digits. The unicode() check rejects digits of
// other scripts that isDigit accepts.
int ean13CheckDigit(const QString& first12) {
    if (first12.size() != 12)
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!first12[i].isDigit() || first12[i].unicode() > '9')
            return -1;
        // Digits at even positions from the left weigh 1 and odd ones weigh 3. For 789876510101
        // the sum is 103.
        sum += first12[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    // The outer % 10 turns a sum ending in 0 into check digit 0 instead of 10. A sum of 103 gives
    // 7.
    return (10 - sum % 10) % 10;
}

// Builds 22-digit codes: item 910 in 10 digits, product 10106 in 8, and sequence 1 to 30 in 4. The
// first is 0000000910000101060001. createInternalLabels stores exactly this list.
QStringList demoInternalLabels() {
    QStringList codigos;
    for (int sequencia = 1; sequencia <= kEtiquetasInternas; ++sequencia)
        codigos << QStringLiteral("%1%2%3")
                       .arg(kItemEtiquetaInterna, 10, 10, QLatin1Char('0'))
                       .arg(kProdutoEtiquetaInterna, 8, 10, QLatin1Char('0'))
                       .arg(sequencia, 4, 10, QLatin1Char('0'));
    return codigos;
}

// Returns the barcodes in kPreEtiquetas order, the same labels createPreLabels writes.
QStringList demoPreLabels() {
    QStringList codes;
    for (const DemoPreLabel& pre : kPreEtiquetas)
        codes.append(preLabelBarcode(pre));
    return codes;
}

// An empty host name yields an empty name, which createDemoPlant rejects.
QString defaultTerminalName() {
    // As the station names a terminal without settings: the host name, at most 15 characters.
    return QSysInfo::machineHostName().trimmed().left(15).toUpper();
}

// Only the password is checked.
void checkDemoOptions(const DemoOptions& options) {
    checkDemoPassword(options.password);
}

// Returns the terminal and user names even when the plant already exists. result.created and
// productionRows are set only when the transaction commits.
DemoResult createDemoPlant(db::Database& database, const DemoOptions& options) {
    // The checks come first, so bad options throw before the schema is touched.
    checkDemoOptions(options);
    DemoResult result;
    // A blank option falls back to the host name. Either way the name is trimmed and upper-cased,
    // e.g. " linha1 " becomes LINHA1.
    result.terminal =
        (options.terminal.trimmed().isEmpty() ? defaultTerminalName() : options.terminal).trimmed().toUpper();
    if (result.terminal.isEmpty())
        throw db::UserError(QStringLiteral("No terminal name: give one with --terminal."));
    // Computed from the constants alone, matching the names createUsers builds, so the result
    // names them even when nothing is created.
    for (const User& user : users())
        result.users.append((options.userPrefix + text(user.nome)).toUpper());

    installSessionSupport();
    // The schema is applied before the check and outside the transaction below.
    applySchema(database);
    // Any company row counts as an existing plant: the function returns before opening the
    // transaction, so no plant data is written.
    if (database.scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA")).toInt() > 0) {
        result.notes.append(QStringLiteral("The database already holds a plant: nothing was changed."));
        return result;
    }

    // Every create step below runs inside this one transaction until commit.
    db::WriteTransaction transaction(database);
    // The order matters: lots before users and items, the terminal before the station data, orders
    // before the station data, slaughter lots and internal labels (which add to order 1001), and
    // products before pre-labels.
    createCompanies(database);
    createLayouts(database);
    createGraphics(database);
    createParameters(database);
    createStopControl(database);
    createLines(database);
    createUsers(database, options);
    createTerminal(database, result.terminal);
    createProducts(database);
    createOrders(database);
    createStationData(database);
    createSlaughterLots(database);
    createInternalLabels(database);
    createPreLabels(database);
    // Zero or a negative count skips the bulk rows entirely.
    if (options.productionRows > 0) {
        // When the table is missing, a note is added and the plant is still committed.
        if (tableExists(database, QStringLiteral("NORIX_PCP"), QStringLiteral("LOTE_ENTRADA")))
            result.productionRows = addProductionRows(database, options.productionRows, result.terminal);
        else
            result.notes.append(
                QStringLiteral("NORIX_PCP.LOTE_ENTRADA does not exist yet: no production rows "
                               "were created."));
    }
    // Commits the whole plant, including any bulk rows.
    transaction.commit();
    result.created = true;
    return result;
}

// Copies a demo user's employee row, company links, reversal rights, line rights and lot rights to
// the connected session user. The session user then works at the station with that demo user's
// rights.
void grantSessionUserTheRightsOf(db::Database& database, const QString& demoUser) {
    // :demo is upper-cased like the names createUsers stores. :u is the connected user as the
    // database reports it.
    const QVariantMap users{{QStringLiteral("u"), database.currentUser()},
                            {QStringLiteral("demo"), demoUser.toUpper()}};
    const char* statements[] = {
        "INSERT INTO NORIX_RH.FUNCIONARIO (USERNAME, NOME, IMPRIMIR_ETIQUETA_DESOSSA, "
        "IMPRIMIR_ETIQUETA_MIUDOS, "
        "IMPRIMIR_ETIQUETA_TENDAL, IMPRIMIR_ETIQUETA_EMBUTIDOS, IMPRIMIR_ETIQ_INDUSTRIALIZADO, "
        "UTILIZA_PESO_PADRAO, PERMITE_ALTERAR_LOTE_IMP_EQTA, SOLICITA_SENHA_ALTERA_LOTE, "
        "PERMITE_IMPRESSAO_2_VIA, PERMITE_REIMPRESSAO_ETIQUETAS, PERMITE_ALTERAR_DATA_IMPRESSA) "
        "SELECT :u, NOME, IMPRIMIR_ETIQUETA_DESOSSA, IMPRIMIR_ETIQUETA_MIUDOS, IMPRIMIR_ETIQUETA_TENDAL, "
        "IMPRIMIR_ETIQUETA_EMBUTIDOS, IMPRIMIR_ETIQ_INDUSTRIALIZADO, UTILIZA_PESO_PADRAO, "
        "PERMITE_ALTERAR_LOTE_IMP_EQTA, SOLICITA_SENHA_ALTERA_LOTE, PERMITE_IMPRESSAO_2_VIA, "
        "PERMITE_REIMPRESSAO_ETIQUETAS, PERMITE_ALTERAR_DATA_IMPRESSA FROM NORIX_RH.FUNCIONARIO "
        "WHERE USERNAME = :demo",
        "INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) "
        "SELECT :u, CODIGO_EMPRESA FROM NORIX.USUARIO_EMPRESA WHERE USUARIO = :demo",
        "INSERT INTO NORIX_PCP.PARAMETRO_USUARIO_ESTORNO (CODIGO_EMPRESA, USUARIO, "
        "TIPO_PERMISSAO_ESTORNO, "
        "FORMA_LEITURA) SELECT CODIGO_EMPRESA, :u, TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA "
        "FROM NORIX_PCP.PARAMETRO_USUARIO_ESTORNO WHERE USUARIO = :demo",
        "INSERT INTO NORIX_PCP.USUARIO_LINHA_PRODUCAO (USUARIO, ID_LINHA_PRODUCAO) "
        "SELECT :u, ID_LINHA_PRODUCAO FROM NORIX_PCP.USUARIO_LINHA_PRODUCAO WHERE USUARIO = :demo",
        "INSERT INTO NORIX_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, USUARIO) "
        "SELECT ID_PARAMETRO_LOTE, :u FROM NORIX_PCP.PARAMETRO_LOTE_USUARIO WHERE USUARIO = :demo",
    };
    // Each statement runs with both bound values, so each copies only the demo user's rows in its
    // table.
    for (const char* sql : statements)
        database.execute(QString::fromUtf8(sql), users);
}

}  // namespace norix::suite
