-- Product entry and tares: packaging, industrial containers, the material block history, the
-- columns the product details read, and the server routine that weighs a product's packaging.

-- Packaging of a product. PESO: the outer packaging; UTILIZA_EMBALAGEM_PLASTICA 1 = each piece is
-- wrapped in plastic of PESO_EMBALAGEM_PLASTICA; QUANTIDADE_EMBALAGEM: pieces per box.
CREATE TABLE NORIX_VEN.EMBALAGEM (
    ID_EMBALAGEM               INTEGER NOT NULL PRIMARY KEY,
    DESCRICAO                  VARCHAR(100),
    PESO                       NUMERIC(15,3),
    UTILIZA_EMBALAGEM_PLASTICA INTEGER,
    PESO_EMBALAGEM_PLASTICA    NUMERIC(15,3),
    QUANTIDADE_EMBALAGEM       INTEGER,
    EMBALAGEM_INDIVIDUAL       NUMERIC(15,3),
    EMBALAGEM_COLETIVA         NUMERIC(15,3)
);

-- Industrial containers (trays on rods) a product may be produced in; the lowest code is the default.
CREATE TABLE NORIX_PCP.RECIPIENTE_INDUSTRIAL (
    ID_RECIPIENTE_INDUSTRIAL INTEGER NOT NULL PRIMARY KEY,
    CODIGO                   INTEGER NOT NULL,
    DESCRICAO                VARCHAR(100),
    PESO                     NUMERIC(15,3)
);

-- Block history of a material: the material is blocked while its newest record has TIPO 'B'.
CREATE TABLE NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL (
    ID_HISTORICO_BLOQUEIO_MATERIAL INTEGER NOT NULL PRIMARY KEY,
    CODIGO_MATERIAL                INTEGER NOT NULL REFERENCES NORIX_MAT.MATERIAL (CODIGO_MATERIAL),
    TIPO                           VARCHAR(1) NOT NULL,
    DATA                           TIMESTAMP
);
CREATE INDEX HISTORICO_BLOQUEIO_MATERIAL_MAT ON NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL (CODIGO_MATERIAL, ID_HISTORICO_BLOQUEIO_MATERIAL);

-- Internal labels required (1) by the product or by the order item; the item's maximum box weight
-- and its sales order.
ALTER TABLE NORIX_VEN.PRODUTO ADD COLUMN EXIGE_ETIQUETA_INTERNA INTEGER;
ALTER TABLE NORIX_VEN.PRODUTO ADD COLUMN VALIDA_PRODUCAO_PESO_PADRAO INTEGER;
ALTER TABLE NORIX_PCP.ITEM_TABELA_PCP ADD COLUMN EXIGE_ETIQUETA_INTERNA INTEGER;
ALTER TABLE NORIX_PCP.ITEM_TABELA_PCP ADD COLUMN LIMITE_MAXIMO_PESO NUMERIC(15,3);
ALTER TABLE NORIX_PCP.ITEM_TABELA_PCP ADD COLUMN ID_ORDEM_VENDA INTEGER;

-- The gross weight of a product for a net weight and a piece count in a number of boxes: the net
-- weight, each box's outer packaging (the order's packaging tare when given, else the packaging's
-- weight) and, with plastic packaging, each piece's plastic; rounded to grams. On SQLite the suite
-- registers the same function on every connection.
--@postgres
CREATE FUNCTION NORIX_VEN.PESO_BRUTO_PRODUTO(p_sequencial_produto NUMERIC, p_peso_liquido NUMERIC,
                                             p_pecas NUMERIC, p_caixas NUMERIC, p_tara_ordem NUMERIC)
    RETURNS NUMERIC LANGUAGE sql STABLE AS $$
    SELECT ROUND(COALESCE(p_peso_liquido, 0)
                 + COALESCE(p_caixas, 0) * CASE WHEN COALESCE(p_tara_ordem, 0) <> 0 THEN p_tara_ordem
                                                ELSE COALESCE(MAX(E.PESO), 0) END
                 + COALESCE(p_pecas, 0) * CASE WHEN MAX(E.UTILIZA_EMBALAGEM_PLASTICA) = 1
                                               THEN COALESCE(MAX(E.PESO_EMBALAGEM_PLASTICA), 0) ELSE 0 END, 3)
      FROM NORIX_VEN.PRODUTO P
      LEFT JOIN NORIX_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM
     WHERE P.SEQUENCIAL_PRODUTO = p_sequencial_produto
$$;
GRANT SELECT, INSERT, UPDATE, DELETE ON NORIX_VEN.EMBALAGEM, NORIX_PCP.RECIPIENTE_INDUSTRIAL, NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL TO NORIX_USER;
--@all
