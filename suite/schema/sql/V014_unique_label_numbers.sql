-- Label numbers the station issues are unique ------------------------------------------------------

-- A production row the station registers (PRODUCAO = 1, its terminal named) carries a number of its
-- own: no two boxes share one, whatever terminal or connection drew it. Rows other programs of the
-- suite write (no terminal, not production) and jobs given the number "ISENTO" (every copy
-- registered under it) are left out.
CREATE UNIQUE INDEX LOTE_ENTRADA_NUMERO_PRODUCAO_UK ON NORIX_PCP.LOTE_ENTRADA (NUMERO_CAIXA)
    WHERE PRODUCAO = 1 AND NOME_TERMINAL IS NOT NULL AND NUMERO_CAIXA NOT IN ('ISENTO', 'Isento', 'isento');
