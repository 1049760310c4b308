-- Finding an existing label at the station: motives and barcode layouts ------------------------------

-- Motives of a production reversal (the last-label reversal's default is PARAMETROS.ID_MOTIVO_ESTORNO).
CREATE TABLE NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO (
    ID_MOTIVO_ESTORNO INTEGER NOT NULL PRIMARY KEY,
    DESCRICAO         VARCHAR(100)
);

-- Barcode layouts, one set per barcode length (CAMPO_CHAVE); its items say where each field of the
-- barcode starts (POSICAO, 1-based) and how many characters it takes (QTD_DIGITOS). The station's
-- fields are "NUMERO_CAIXA" (the label number) and "CODIGO_FABRICA" (the plant code after it).
CREATE TABLE NORIX_PCP.PARAMETRO_CODIGO_BARRAS (
    ID_PARAMETRO_CODIGO_BARRAS INTEGER NOT NULL PRIMARY KEY,
    DESCRICAO                  VARCHAR(100),
    CAMPO_CHAVE                INTEGER NOT NULL UNIQUE
);
CREATE TABLE NORIX_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (
    ID_ITEM_PARAMETRO_CODIGO_BARRAS INTEGER NOT NULL PRIMARY KEY,
    ID_PARAMETRO_CODIGO_BARRAS      INTEGER NOT NULL
        REFERENCES NORIX_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS),
    COLUNA_RELACIONADA              VARCHAR(30) NOT NULL,
    QTD_DIGITOS                     INTEGER NOT NULL,
    POSICAO                         INTEGER NOT NULL
);
CREATE INDEX ITEM_PARAMETRO_CODIGO_BARRAS_SET
    ON NORIX_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS);

-- 1: the boning weighing was made by an automatic process (its label may be reversed even when it
-- was cancelled).
ALTER TABLE NORIX_PEC.PESAGEM_DESOSSA ADD COLUMN PESAGEM_GERADA_PROCESSO_AUTOM INTEGER;

-- Each second copy recorded has a key of its own: a copy whose label was never printed is taken
-- back, and only that one.
CREATE SEQUENCE NORIX_PCP.SQ_SEGUNDA_VIA;
ALTER TABLE NORIX_PCP.SEGUNDA_VIA ADD COLUMN ID_SEGUNDA_VIA INTEGER;
CREATE UNIQUE INDEX SEGUNDA_VIA_ID ON NORIX_PCP.SEGUNDA_VIA (ID_SEGUNDA_VIA);

--@postgres
GRANT USAGE, SELECT, UPDATE ON SEQUENCE NORIX_PCP.SQ_SEGUNDA_VIA TO NORIX_USER;
--@all
