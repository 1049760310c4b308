-- Internal labels are read by their barcode: one label per barcode, and the look-up by it an index
-- seek.
CREATE UNIQUE INDEX ETIQUETA_INTERNA_CODIGO_BARRA ON NORIX_PCP.ETIQUETA_INTERNA (CODIGO_BARRA);
