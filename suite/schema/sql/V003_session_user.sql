-- The company permission belongs to the user who logged in, also after the session sets the role
-- NORIX_USER (which changes current_user, not session_user).
--@postgres
CREATE OR REPLACE FUNCTION NORIX.PERMISSAO_EMPRESA(p_empresa NUMERIC) RETURNS INTEGER LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM NORIX.USUARIO_EMPRESA
                              WHERE USUARIO = UPPER(CAST(session_user AS VARCHAR))
                                AND CODIGO_EMPRESA = p_empresa) THEN 1 ELSE 0 END
$$;
--@all
