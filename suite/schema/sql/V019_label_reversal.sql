-- Label reversal -------------------------------------------------------------------------------------

-- The fabrication processes recorded for a production row (the processes the box went through);
-- a reversal removes them (PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO).
CREATE SEQUENCE NORIX_PCP.SQ_PROCESSO_FABRICACAO;
CREATE TABLE NORIX_PCP.PROCESSO_FABRICACAO (
    ID_PROCESSO_FABRICACAO INTEGER   NOT NULL PRIMARY KEY,
    ID_LOTE_ENTRADA        INTEGER   NOT NULL,
    ID_PROCESSO            INTEGER,
    DATA_PROCESSO          TIMESTAMP,
    USUARIO                VARCHAR(128)
);
CREATE INDEX PROCESSO_FABRICACAO_LOTE ON NORIX_PCP.PROCESSO_FABRICACAO (ID_LOTE_ENTRADA);

-- One reversal of a production row (PKG_LOTE_ENTRADA.ESTORNA_LOTE_ENTRADA) with its motive:
-- SITUACAO 'E' reversed at once, 'A' waiting for approval (CONFIG_NORIX.UTILIZA_WF_PRODUCAO).
-- ID_PALLET: the pallet the box was taken off. A production row is reversed at most once.
CREATE SEQUENCE NORIX_PCP.SQ_ESTORNO_LOTE_ENTRADA;
CREATE TABLE NORIX_PCP.ESTORNO_LOTE_ENTRADA (
    ID_ESTORNO_LOTE_ENTRADA INTEGER      NOT NULL PRIMARY KEY,
    ID_LOTE_ENTRADA         INTEGER      NOT NULL,
    NUMERO_CAIXA            VARCHAR(30),
    ID_MOTIVO_ESTORNO       INTEGER,
    ID_PALLET               INTEGER,
    SITUACAO                VARCHAR(1)   NOT NULL CHECK (SITUACAO IN ('E', 'A')),
    USUARIO                 VARCHAR(128),
    DATA_ESTORNO            TIMESTAMP    NOT NULL
);
CREATE UNIQUE INDEX ESTORNO_LOTE_ENTRADA_UK ON NORIX_PCP.ESTORNO_LOTE_ENTRADA (ID_LOTE_ENTRADA);
