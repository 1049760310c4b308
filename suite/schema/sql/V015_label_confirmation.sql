-- The station's own records of each label's outcome ---------------------------------------------

-- One row per registered box whose label the printer confirmed, or whose label the operator
-- found on the box after a crash (ORIGEM 'IMPRESSORA', 'REIMPRESSAO' or 'OPERADOR'). A live
-- production row of the station without a row here is a box whose label is not known to be out.
CREATE TABLE NORIX_PCP.CONFIRMACAO_IMPRESSAO (
    ID_LOTE_ENTRADA INTEGER      NOT NULL PRIMARY KEY,
    NUMERO_CAIXA    VARCHAR(30)  NOT NULL,
    NOME_TERMINAL   VARCHAR(100),
    DATA_HORA       TIMESTAMP    NOT NULL,
    ORIGEM          VARCHAR(20)  NOT NULL,
    USUARIO         VARCHAR(100)
);
CREATE INDEX CONFIRMACAO_IMPRESSAO_NUMERO ON NORIX_PCP.CONFIRMACAO_IMPRESSAO (NUMERO_CAIXA);

-- The key of each cancellation the station recorded ('L' and the production row's id, or the
-- journal's own key when no row was written): a cancellation replayed after a crash or a lost
-- reply is recorded once, and reopens its order item once.
CREATE TABLE NORIX_PCP.CANCELAMENTO_ETIQUETA (
    CHAVE                     VARCHAR(80)  NOT NULL PRIMARY KEY,
    ID_LOTE_ENTRADA_CANCELADO INTEGER      NOT NULL,
    DATA_HORA                 TIMESTAMP    NOT NULL
);

-- The operator's choice for a box found pending at the station's start.
CREATE SEQUENCE NORIX_PCP.SQ_DECISAO_PENDENCIA_ETIQUETA;
CREATE TABLE NORIX_PCP.DECISAO_PENDENCIA_ETIQUETA (
    ID_DECISAO_PENDENCIA_ETIQUETA INTEGER      NOT NULL PRIMARY KEY,
    ID_LOTE_ENTRADA               INTEGER,
    NUMERO_CAIXA                  VARCHAR(30),
    NOME_TERMINAL                 VARCHAR(100),
    SITUACAO                      VARCHAR(20)  NOT NULL,
    DECISAO                       VARCHAR(20)  NOT NULL,
    USUARIO                       VARCHAR(100),
    DATA_HORA                     TIMESTAMP    NOT NULL
);

--@postgres
GRANT SELECT, INSERT, UPDATE, DELETE ON NORIX_PCP.CONFIRMACAO_IMPRESSAO TO NORIX_USER;
GRANT SELECT, INSERT, UPDATE, DELETE ON NORIX_PCP.CANCELAMENTO_ETIQUETA TO NORIX_USER;
GRANT SELECT, INSERT, UPDATE, DELETE ON NORIX_PCP.DECISAO_PENDENCIA_ETIQUETA TO NORIX_USER;
GRANT USAGE, SELECT, UPDATE ON NORIX_PCP.SQ_DECISAO_PENDENCIA_ETIQUETA TO NORIX_USER;
--@all
