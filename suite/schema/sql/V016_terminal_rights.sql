-- What each terminal may do, set by plant IT -------------------------------------------------------

-- One row per terminal machine, keyed by the machine's host name in upper case (what the station
-- finds for itself; never the name in the terminal's own settings file, which its operator can
-- edit). A machine without a row has no rights beyond the station's defaults: no scale
-- simulation file, no spool folder, TCP printers on the machine itself only, LPT ports on their
-- default devices. NOME_TERMINAL, when set, is the name the station uses for the terminal (its
-- device record, its production rows) in place of the one its settings file gives.
CREATE TABLE NORIX_PCP.DIREITOS_TERMINAL (
    MAQUINA                 VARCHAR(100) NOT NULL PRIMARY KEY,
    NOME_TERMINAL           VARCHAR(100),
    PERMITE_ARQUIVO_BALANCA INTEGER      DEFAULT 0 NOT NULL CHECK (PERMITE_ARQUIVO_BALANCA IN (0, 1))
);

-- The lists of a terminal's rights, one row per entry:
--   TIPO 'PASTA_SPOOL'      CHAVE a folder (absolute path) its labels may be written to as files
--   TIPO 'LPT'              CHAVE 'LPT1'..'LPT99', VALOR the character device the port stands for
--   TIPO 'HOST_IMPRESSORA'  CHAVE a printer host (name or address) its TCP printers may be on
-- Read with its terminal's row in one statement (the key starts with the machine).
CREATE TABLE NORIX_PCP.DIREITOS_TERMINAL_ITEM (
    MAQUINA VARCHAR(100) NOT NULL REFERENCES NORIX_PCP.DIREITOS_TERMINAL (MAQUINA) ON DELETE CASCADE,
    TIPO    VARCHAR(20)  NOT NULL CHECK (TIPO IN ('PASTA_SPOOL', 'LPT', 'HOST_IMPRESSORA')),
    CHAVE   VARCHAR(255) NOT NULL,
    VALOR   VARCHAR(255),
    PRIMARY KEY (MAQUINA, TIPO, CHAVE),
    CHECK (TIPO <> 'LPT' OR VALOR IS NOT NULL)
);

-- Where the weight of a production row came from: 'BALANCA' (the scale), 'ARQUIVO' (the scale
-- simulation file) or 'PADRAO' (the standard weight typed or loaded at the station). Rows other
-- programs of the suite write leave it empty.
ALTER TABLE NORIX_PCP.LOTE_ENTRADA ADD COLUMN ORIGEM_PESO VARCHAR(10)
    CHECK (ORIGEM_PESO IN ('BALANCA', 'ARQUIVO', 'PADRAO'));

--@postgres
-- The station's users read their terminal's rights; only plant IT (the schema's owner) sets them,
-- whatever the schema's default privileges give the station's users on new tables.
REVOKE ALL ON NORIX_PCP.DIREITOS_TERMINAL FROM NORIX_USER;
REVOKE ALL ON NORIX_PCP.DIREITOS_TERMINAL_ITEM FROM NORIX_USER;
GRANT SELECT ON NORIX_PCP.DIREITOS_TERMINAL TO NORIX_USER;
GRANT SELECT ON NORIX_PCP.DIREITOS_TERMINAL_ITEM TO NORIX_USER;
--@all
