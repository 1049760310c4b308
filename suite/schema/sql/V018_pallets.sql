-- Pallets built at the stations ----------------------------------------------------------------------

-- Warehouse addresses a closed pallet can be stored at, each in a cold chamber.
CREATE TABLE NORIX_MAT.ENDERECO_ALMOXARIFADO (
    ID_ENDERECO_ALMOXARIFADO INTEGER      NOT NULL PRIMARY KEY,
    DESCRICAO                VARCHAR(100),
    ID_CAMARA                INTEGER
);

-- A pallet of an order item: 'I' open (being filled), 'C' closed, 'E' discarded (an empty pallet
-- given up when the previous one was reopened). The boxes on it are the production rows whose
-- ID_PALLET names it. ID_ENDERECO_ALMOXARIFADO and ID_CAMARA: where a closed pallet was stored
-- (PKG_PALLET.ALOCAR_PALLET).
CREATE TABLE NORIX_PCP.PALLET (
    ID_PALLET                INTEGER      NOT NULL PRIMARY KEY,
    SEQUENCIAL_PRODUTO       INTEGER,
    DATA_ABERTURA            TIMESTAMP,
    USUARIO_ABERTURA         VARCHAR(128),
    SITUACAO                 VARCHAR(1)   NOT NULL CHECK (SITUACAO IN ('I', 'C', 'E')),
    CODIGO_ALMOXARIFADO      INTEGER,
    CODIGO_CLIENTE           INTEGER,
    ID_CAMARA                INTEGER,
    ID_ORDEM_VENDA           INTEGER,
    ID_DESTINO_ABATE         INTEGER,
    DESMONTAR_AUTOMATICO     INTEGER,
    TIPO                     VARCHAR(1),
    TARA_PALLET              NUMERIC(15,3),
    TARA_RACK                NUMERIC(15,3),
    TARA_STRECH              NUMERIC(15,3),
    TARA_CANTONEIRA          NUMERIC(15,3),
    ID_ITEM_TABELA_PCP       INTEGER,
    ORIGEM                   VARCHAR(1),
    NOME_TERMINAL            VARCHAR(100),
    ID_ENDERECO_ALMOXARIFADO INTEGER REFERENCES NORIX_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO),
    -- Whose open pallet this is: '*' when the item's terminals share their pallets, else the
    -- terminal's name. At most one open station pallet per owner and item (index below), so two
    -- terminals that both find none open never open two.
    DONO_ABERTO              VARCHAR(100)
);
CREATE UNIQUE INDEX PALLET_ABERTO_UK ON NORIX_PCP.PALLET (ID_ITEM_TABELA_PCP, DONO_ABERTO)
    WHERE SITUACAO = 'I' AND ORIGEM = 'P';
CREATE INDEX PALLET_ITEM_IX ON NORIX_PCP.PALLET (ID_ITEM_TABELA_PCP, ID_PALLET);

-- The boxes of a pallet.
CREATE INDEX LOTE_ENTRADA_PALLET_IX ON NORIX_PCP.LOTE_ENTRADA (ID_PALLET);
