-- Pre-labels -----------------------------------------------------------------------------------------

-- The product a pre-label was packed as, and its sample control: AMOSTRA 'S' marks a sample box,
-- which may be weighed only once its sample was collected (DATA_COLETA_AMOSTRA set).
ALTER TABLE NORIX_PCP.PRE_ETIQUETA ADD COLUMN SEQUENCIAL_PRODUTO INTEGER
    REFERENCES NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO);
ALTER TABLE NORIX_PCP.PRE_ETIQUETA ADD COLUMN AMOSTRA VARCHAR(1);
ALTER TABLE NORIX_PCP.PRE_ETIQUETA ADD COLUMN DATA_COLETA_AMOSTRA TIMESTAMP;
CREATE INDEX PRE_ETIQUETA_ALFA ON NORIX_PCP.PRE_ETIQUETA (ID_ALFA);

-- The pre-label's box is found by the pre-label (a reading checks it is not registered yet); the
-- unique index on the linked rows (PRODUCAO_AUTOMATICA_PRE) keeps a pre-label on one box at a time.
CREATE INDEX PRODUCAO_AUTOMATICA_LOTE ON NORIX_PCP.PRODUCAO_AUTOMATICA (ID_LOTE_ENTRADA);

-- Order labels -------------------------------------------------------------------------------------

-- Technical sheets: the items a product is made of (ESPECIE 'M': the item is a material).
CREATE TABLE NORIX_PCP.FICHA_TECNICA_ITEM (
    ID_FICHA_TECNICA_ITEM   INTEGER    NOT NULL PRIMARY KEY,
    SEQUENCIAL_PRODUTO      INTEGER    NOT NULL REFERENCES NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO),
    SEQUENCIAL_PRODUTO_ITEM INTEGER    NOT NULL REFERENCES NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO),
    ESPECIE                 VARCHAR(1)
);
CREATE INDEX FICHA_TECNICA_ITEM_ITEM ON NORIX_PCP.FICHA_TECNICA_ITEM (SEQUENCIAL_PRODUTO_ITEM);

-- A boning-weighing label of an order's output (its order and product) and the weighing that
-- took it into the order that consumed it.
CREATE TABLE NORIX_PCP.SAIDA_PRODUCAO_PROCESSOS (
    ID_SAIDA_PRODUCAO_PROCESSOS INTEGER NOT NULL PRIMARY KEY,
    ID_TABELA_PCP               INTEGER NOT NULL REFERENCES NORIX_PCP.TABELA_PCP (ID_TABELA_PCP),
    SEQUENCIAL_PRODUTO          INTEGER NOT NULL REFERENCES NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO),
    ID_PESAGEM_DESOSSA          INTEGER REFERENCES NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA)
);
CREATE INDEX SAIDA_PRODUCAO_PROCESSOS_OP ON NORIX_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_TABELA_PCP, SEQUENCIAL_PRODUTO);
--@postgres
-- The station reads them; the plant's other systems keep them.
GRANT SELECT ON NORIX_PCP.FICHA_TECNICA_ITEM, NORIX_PCP.SAIDA_PRODUCAO_PROCESSOS TO NORIX_USER;
--@all
