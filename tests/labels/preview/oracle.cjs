// The independent renderer the preview is compared with, in tests only:
// node oracle.cjs IN.prn OUT.png WIDTH_MM HEIGHT_MM DPMM [utf8|latin1]
const fs = require('fs');
const { ready } = require(process.env.ZPL_RENDERER || 'zpl-renderer-js');
(async () => {
  const [,, input, output, w, h, d, enc] = process.argv;
  const { api } = await ready;
  const png = await api.zplToBase64Async(fs.readFileSync(input, enc || 'utf8'), Number(w), Number(h), Number(d));
  fs.writeFileSync(output, Buffer.from(png, 'base64'));
  process.exit(0);
})().catch((e) => { console.error(String(e)); process.exit(1); });
