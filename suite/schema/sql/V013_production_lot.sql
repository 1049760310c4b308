-- Production lots: the users allowed to produce under each lot -----------------------------------

-- A user listed here may have boxes made under the lot (the station's default lot and the lot
-- search offer only the lots of the session's user).
CREATE TABLE NORIX_PCP.PARAMETRO_LOTE_USUARIO (
    ID_PARAMETRO_LOTE INTEGER      NOT NULL REFERENCES NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE),
    USUARIO           VARCHAR(100) NOT NULL,
    PRIMARY KEY (ID_PARAMETRO_LOTE, USUARIO)
);
CREATE INDEX PARAMETRO_LOTE_USUARIO_USUARIO ON NORIX_PCP.PARAMETRO_LOTE_USUARIO (USUARIO);

--@postgres
GRANT SELECT, INSERT, UPDATE, DELETE ON NORIX_PCP.PARAMETRO_LOTE_USUARIO TO NORIX_USER;
--@all
