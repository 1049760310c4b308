-- Record/field label layouts (records are lines, fields their pieces), the slaughter
-- registrations a carcass label marks as printed, and the suite's SQL functions for layouts.
CREATE TABLE NORIX_VEN.LAYOUT_EXP_REGISTRO (
    ID_LAYOUT_EXP_REGISTRO INTEGER NOT NULL PRIMARY KEY,
    ID_LAYOUT_EXP          INTEGER NOT NULL REFERENCES NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP),
    ORDEM                  INTEGER NOT NULL,
    FIXO                   INTEGER
);

CREATE TABLE NORIX_VEN.LAYOUT_EXP_CAMPO (
    ID_LAYOUT_EXP_CAMPO    INTEGER NOT NULL PRIMARY KEY,
    ID_LAYOUT_EXP_REGISTRO INTEGER NOT NULL REFERENCES NORIX_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO),
    ORDEM                  INTEGER NOT NULL,
    TIPO                   VARCHAR(1),
    CONTEUDO               VARCHAR(4000),
    FORMATO                VARCHAR(100),
    TAMANHO                INTEGER,
    NOME                   VARCHAR(100),
    ELIMINA_ESPACO_VAZIO   INTEGER
);
CREATE INDEX LAYOUT_EXP_REGISTRO_LAYOUT ON NORIX_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP, ORDEM);
CREATE INDEX LAYOUT_EXP_CAMPO_REGISTRO ON NORIX_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_REGISTRO, ORDEM);

-- A carcass is known by the first four characters of its badge, its slaughter date and company.
CREATE TABLE NORIX_PEC.REGISTRO_ABATE (
    ID_REGISTRO_ABATE   INTEGER NOT NULL PRIMARY KEY,
    CRACHA              VARCHAR(50) NOT NULL,
    DATA_ABATE          TIMESTAMP NOT NULL,
    CODIGO_EMPRESA      INTEGER NOT NULL REFERENCES NORIX_FIS.EMPRESA (CODIGO_EMPRESA),
    IMPRIMIU            INTEGER,
    SEGUNDA_VIA         INTEGER,
    USUARIO_SEGUNDA_VIA VARCHAR(128)
);
CREATE INDEX REGISTRO_ABATE_CRACHA ON NORIX_PEC.REGISTRO_ABATE (DATA_ABATE, CODIGO_EMPRESA);

--@postgres
-- The functions follow the one C++ formatter of the SQLite side; the schema tests compare both on
-- one table of cases. An empty text is Null, as on the suite's own server.
CREATE FUNCTION NORIX.FORMATA_NUMERO(p_valor NUMERIC, p_modelo VARCHAR, p_nls VARCHAR) RETURNS VARCHAR
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_modelo VARCHAR := p_modelo;
    v_fm BOOLEAN := false;
    v_sinal VARCHAR := 'PLAIN';
    v_decimal VARCHAR := '.';
    v_grupo VARCHAR := ',';
    v_m TEXT[];
    v_inteiros INTEGER := 0;
    v_decimais INTEGER := 0;
    v_primeiro_zero INTEGER := -1;
    v_ponto INTEGER := 0;
    v_c VARCHAR;
    v_texto VARCHAR;
    v_inteiro VARCHAR;
    v_fracao VARCHAR;
    v_negativo BOOLEAN;
    v_corpo VARCHAR := '';
    v_impresso BOOLEAN[] := '{}';
    v_da_direita INTEGER := 0;
    v_posicao INTEGER;
    v_saida VARCHAR;
    v_algum BOOLEAN := false;
    v_manter INTEGER;
    v_primeiro INTEGER;
    v_resultado VARCHAR;
    i INTEGER;
BEGIN
    IF p_valor IS NULL OR p_modelo IS NULL THEN
        RETURN NULL;
    END IF;
    IF upper(left(v_modelo, 2)) = 'FM' THEN
        v_fm := true;
        v_modelo := substr(v_modelo, 3);
    END IF;
    IF upper(left(v_modelo, 1)) = 'S' THEN
        v_sinal := 'LEADS';
        v_modelo := substr(v_modelo, 2);
    ELSIF upper(right(v_modelo, 2)) = 'MI' THEN
        v_sinal := 'MI';
        v_modelo := left(v_modelo, length(v_modelo) - 2);
    ELSIF upper(right(v_modelo, 1)) = 'S' THEN
        v_sinal := 'TRAILS';
        v_modelo := left(v_modelo, length(v_modelo) - 1);
    END IF;
    IF p_nls IS NOT NULL AND p_nls <> '' THEN
        v_m := regexp_match(p_nls, '^\s*NLS_NUMERIC_CHARACTERS\s*=\s*''(.)(.)''\s*$', 'i');
        IF v_m IS NULL THEN
            RAISE EXCEPTION 'invalid format model: %', p_nls;
        END IF;
        v_decimal := v_m[1];
        v_grupo := v_m[2];
    END IF;
    FOR i IN 1 .. length(v_modelo) LOOP
        v_c := upper(substr(v_modelo, i, 1));
        IF v_c IN ('9', '0') THEN
            IF v_ponto = 0 THEN
                IF v_c = '0' AND v_primeiro_zero < 0 THEN
                    v_primeiro_zero := v_inteiros;
                END IF;
                v_inteiros := v_inteiros + 1;
            ELSE
                v_decimais := v_decimais + 1;
            END IF;
        ELSIF v_c IN ('.', 'D') THEN
            IF v_ponto > 0 THEN
                RAISE EXCEPTION 'invalid format model: %', p_modelo;
            END IF;
            v_ponto := i;
        ELSIF v_c NOT IN (',', 'G') OR v_ponto > 0 THEN
            RAISE EXCEPTION 'invalid format model: %', p_modelo;
        END IF;
    END LOOP;
    IF v_inteiros + v_decimais = 0 THEN
        RAISE EXCEPTION 'invalid format model: %', p_modelo;
    END IF;

    -- Half away from zero, on the exact decimal value.
    v_texto := to_char(round(abs(p_valor), v_decimais), 'FM' || repeat('9', 60) || CASE WHEN v_decimais > 0 THEN '.' || repeat('0', v_decimais) ELSE '' END);
    IF v_decimais > 0 THEN
        v_inteiro := split_part(v_texto, '.', 1);
        v_fracao := split_part(v_texto, '.', 2);
    ELSE
        v_inteiro := rtrim(v_texto, '.');
        v_fracao := '';
    END IF;
    v_inteiro := ltrim(v_inteiro, '0');
    v_negativo := p_valor < 0 AND round(abs(p_valor), v_decimais) <> 0;
    IF length(v_inteiro) > v_inteiros THEN
        RETURN repeat('#', length(v_modelo) + 1);
    END IF;
    IF v_inteiro = '' AND v_decimais = 0 AND v_primeiro_zero < 0 AND v_inteiros > 0 THEN
        v_inteiro := '0';
    END IF;

    FOR i IN REVERSE (CASE WHEN v_ponto = 0 THEN length(v_modelo) ELSE v_ponto - 1 END) .. 1 LOOP
        v_c := upper(substr(v_modelo, i, 1));
        IF v_c IN ('9', '0') THEN
            v_posicao := v_inteiros - 1 - v_da_direita;
            v_saida := ' ';
            IF v_da_direita < length(v_inteiro) THEN
                v_saida := substr(v_inteiro, length(v_inteiro) - v_da_direita, 1);
            ELSIF v_primeiro_zero >= 0 AND v_posicao >= v_primeiro_zero THEN
                v_saida := '0';
            END IF;
            v_corpo := v_saida || v_corpo;
            v_impresso := (v_saida <> ' ') || v_impresso;
            v_da_direita := v_da_direita + 1;
        ELSE
            v_corpo := (CASE WHEN v_c = 'G' THEN v_grupo ELSE ',' END) || v_corpo;
            v_impresso := false || v_impresso;
        END IF;
    END LOOP;
    FOR i IN 1 .. length(v_corpo) LOOP
        IF v_impresso[i] THEN
            v_algum := true;
        ELSIF NOT v_algum THEN
            v_corpo := overlay(v_corpo PLACING ' ' FROM i FOR 1);
        END IF;
    END LOOP;
    IF v_ponto > 0 THEN
        v_corpo := v_corpo || CASE WHEN upper(substr(v_modelo, v_ponto, 1)) = 'D' THEN v_decimal ELSE '.' END;
        IF v_fm THEN
            v_manter := length(v_fracao);
            FOR i IN REVERSE length(v_modelo) .. v_ponto + 1 LOOP
                EXIT WHEN v_manter = 0 OR substr(v_modelo, i, 1) <> '9' OR substr(v_fracao, v_manter, 1) <> '0';
                v_manter := v_manter - 1;
            END LOOP;
            v_fracao := left(v_fracao, v_manter);
        END IF;
        v_corpo := v_corpo || v_fracao;
    END IF;
    v_primeiro := length(v_corpo) - length(ltrim(v_corpo, ' '));
    v_resultado := CASE v_sinal
        WHEN 'PLAIN' THEN left(v_corpo, v_primeiro) || CASE WHEN v_negativo THEN '-' ELSE ' ' END || substr(v_corpo, v_primeiro + 1)
        WHEN 'LEADS' THEN left(v_corpo, v_primeiro) || CASE WHEN v_negativo THEN '-' ELSE '+' END || substr(v_corpo, v_primeiro + 1)
        WHEN 'TRAILS' THEN v_corpo || CASE WHEN v_negativo THEN '-' ELSE '+' END
        ELSE v_corpo || CASE WHEN v_negativo THEN '-' ELSE ' ' END
    END;
    RETURN CASE WHEN v_fm THEN btrim(v_resultado, ' ') ELSE v_resultado END;
END
$$;

CREATE FUNCTION NORIX.FORMATA_DATA(p_valor TIMESTAMP, p_modelo VARCHAR) RETURNS VARCHAR
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_meses VARCHAR[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO',
                               'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
    v_dias VARCHAR[] := ARRAY['DOMINGO', 'SEGUNDA-FEIRA', 'TERÇA-FEIRA', 'QUARTA-FEIRA', 'QUINTA-FEIRA',
                              'SEXTA-FEIRA', 'SÁBADO'];
    v_saida VARCHAR := '';
    v_fm BOOLEAN := false;
    v_i INTEGER := 1;
    v_fim INTEGER;
    v_escrito VARCHAR;
    v_e VARCHAR;
    v_nome VARCHAR;
    v_n INTEGER;
    v_digitos INTEGER;
    v_c VARCHAR;
BEGIN
    IF p_valor IS NULL OR p_modelo IS NULL THEN
        RETURN NULL;
    END IF;
    WHILE v_i <= length(p_modelo) LOOP
        v_c := substr(p_modelo, v_i, 1);
        IF v_c = '"' THEN
            v_fim := strpos(substr(p_modelo, v_i + 1), '"');
            IF v_fim = 0 THEN
                RAISE EXCEPTION 'invalid format model: %', p_modelo;
            END IF;
            v_saida := v_saida || substr(p_modelo, v_i + 1, v_fim - 1);
            v_i := v_i + v_fim + 1;
            CONTINUE;
        END IF;
        v_escrito := substring(substr(p_modelo, v_i) FROM '(?i)^(FM|HH24|HH12|YYYY|MONTH|MON|DAY|DY|DD|MM|YY|HH|MI|SS)');
        IF v_escrito IS NULL THEN
            IF v_c ~ '^[[:alnum:]]$' THEN
                RAISE EXCEPTION 'invalid format model: %', p_modelo;
            END IF;
            v_saida := v_saida || v_c;
            v_i := v_i + 1;
            CONTINUE;
        END IF;
        v_e := upper(v_escrito);
        v_nome := NULL;
        v_n := NULL;
        v_digitos := 2;
        IF v_e = 'FM' THEN
            v_fm := NOT v_fm;
        ELSIF v_e = 'DD' THEN v_n := extract(day FROM p_valor);
        ELSIF v_e = 'MM' THEN v_n := extract(month FROM p_valor);
        ELSIF v_e = 'YYYY' THEN v_n := extract(year FROM p_valor); v_digitos := 4;
        ELSIF v_e = 'YY' THEN v_n := mod(CAST(extract(year FROM p_valor) AS INTEGER), 100);
        ELSIF v_e = 'HH24' THEN v_n := extract(hour FROM p_valor);
        ELSIF v_e IN ('HH', 'HH12') THEN
            v_n := mod(CAST(extract(hour FROM p_valor) AS INTEGER), 12);
            IF v_n = 0 THEN v_n := 12; END IF;
        ELSIF v_e = 'MI' THEN v_n := extract(minute FROM p_valor);
        ELSIF v_e = 'SS' THEN v_n := floor(extract(second FROM p_valor));
        ELSIF v_e IN ('MONTH', 'MON') THEN
            v_nome := v_meses[CAST(extract(month FROM p_valor) AS INTEGER)];
        ELSE
            v_nome := v_dias[CAST(extract(dow FROM p_valor) AS INTEGER) + 1];
        END IF;
        IF v_n IS NOT NULL THEN
            v_saida := v_saida || CASE WHEN v_fm THEN CAST(v_n AS VARCHAR) ELSE lpad(CAST(v_n AS VARCHAR), v_digitos, '0') END;
        ELSIF v_nome IS NOT NULL THEN
            IF v_e IN ('MON', 'DY') THEN
                v_nome := left(v_nome, 3);
            END IF;
            IF substr(v_escrito, 1, 1) ~ '[[:lower:]]' THEN
                v_nome := lower(v_nome);
            ELSIF length(v_escrito) > 1 AND substr(v_escrito, 2, 1) ~ '[[:lower:]]' THEN
                v_nome := left(v_nome, 1) || lower(substr(v_nome, 2));
            END IF;
            IF NOT v_fm AND v_e IN ('MONTH', 'DAY') THEN
                v_nome := rpad(v_nome, CASE WHEN v_e = 'MONTH' THEN 9 ELSE 13 END, ' ');
            END IF;
            v_saida := v_saida || v_nome;
        END IF;
        v_i := v_i + length(v_escrito);
    END LOOP;
    RETURN v_saida;
END
$$;

CREATE FUNCTION NORIX.TO_CHAR(p_valor NUMERIC, p_modelo VARCHAR, p_nls VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.FORMATA_NUMERO(p_valor, p_modelo, p_nls) $$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor NUMERIC, p_modelo VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.FORMATA_NUMERO(p_valor, p_modelo, NULL) $$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor DOUBLE PRECISION, p_modelo VARCHAR, p_nls VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.FORMATA_NUMERO(CAST(p_valor AS NUMERIC), p_modelo, p_nls) $$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor DOUBLE PRECISION, p_modelo VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.FORMATA_NUMERO(CAST(p_valor AS NUMERIC), p_modelo, NULL) $$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor TIMESTAMP, p_modelo VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.FORMATA_DATA(p_valor, p_modelo) $$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor NUMERIC) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(p_valor AS VARCHAR) $$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor TIMESTAMP) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(p_valor, 'DD/MM/YY') $$;
-- A value of unknown type (a bound parameter) arrives as text: a date-time text takes the date
-- rules, anything else the number rules.
CREATE FUNCTION NORIX.TO_CHAR(p_valor VARCHAR, p_modelo VARCHAR, p_nls VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_valor ~ '^\d{4}-\d{2}-\d{2}' THEN NORIX.FORMATA_DATA(CAST(replace(p_valor, 'T', ' ') AS TIMESTAMP), p_modelo)
                ELSE NORIX.FORMATA_NUMERO(CAST(NULLIF(p_valor, '') AS NUMERIC), p_modelo, p_nls) END
$$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor VARCHAR, p_modelo VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.TO_CHAR(p_valor, p_modelo, NULL) $$;
CREATE FUNCTION NORIX.TO_CHAR(p_valor VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(p_valor, '') $$;

CREATE FUNCTION NORIX.RPAD(p_texto VARCHAR, p_tamanho NUMERIC, p_com VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_texto = '' OR p_com = '' OR p_tamanho < 1 THEN NULL
                ELSE rpad(p_texto, CAST(trunc(p_tamanho) AS INTEGER), p_com) END
$$;
CREATE FUNCTION NORIX.RPAD(p_texto VARCHAR, p_tamanho NUMERIC) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.RPAD(p_texto, p_tamanho, ' ') $$;
CREATE FUNCTION NORIX.RPAD(p_valor NUMERIC, p_tamanho NUMERIC) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.RPAD(CAST(p_valor AS VARCHAR), p_tamanho, ' ') $$;
CREATE FUNCTION NORIX.RPAD(p_valor TIMESTAMP, p_tamanho NUMERIC) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.RPAD(NORIX.TO_CHAR(p_valor), p_tamanho, ' ') $$;
CREATE FUNCTION NORIX.TRIM(p_valor TIMESTAMP) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NORIX.TO_CHAR(p_valor) $$;
CREATE FUNCTION NORIX.TRIM(p_texto VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(btrim(p_texto, ' '), '') $$;
CREATE FUNCTION NORIX.TRIM(p_valor NUMERIC) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(p_valor AS VARCHAR) $$;
CREATE FUNCTION NORIX.NVL(p_valor ANYCOMPATIBLE, p_outro ANYCOMPATIBLE) RETURNS ANYCOMPATIBLE
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_valor IS NULL OR CAST(p_valor AS VARCHAR) = '' THEN p_outro ELSE p_valor END
$$;
--@all
