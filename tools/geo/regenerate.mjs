// Rewrites the committed geography data (see regenerate.sh for the sources).
//   node regenerate.mjs <repository root> <node_modules directory>
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const [root, modules] = process.argv.slice(2);
const require = createRequire(path.join(modules, 'noop.js'));
const countriesLib = require('i18n-iso-countries');
const { default: polylabel } = await import(path.join(modules, 'polylabel', 'polylabel.js'));

const geo = path.join(root, 'assets', 'geography');
const i18n = path.join(root, 'assets', 'i18n', 'geo');
const LANGS = ['en', 'es', 'fr', 'pt', 'zh'];
// Map-local size of the whole picture: the projection of every generated file.
const W = 4096;

function readTsv(file) {
  return fs.readFileSync(file, 'utf8').split('\n')
    .filter((l) => l.trim() && !l.startsWith('#'))
    .map((l) => l.split('\t'));
}
function writeJson(file, value) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, JSON.stringify(value, null, 2) + '\n');
}
function sortedObject(entries) {
  return Object.fromEntries([...entries].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0)));
}

const shapes = readTsv(path.join(geo, 'source', 'shapes.tsv')).map(([name, iso, difficulty, ne, en]) => ({
  name, iso, difficulty: Number(difficulty), ne: ne.split('|'), en,
}));
const records = shapes.filter((s) => s.difficulty > 0);

// Natural Earth outlines.
const topoFile = path.join(modules, 'world-atlas', 'countries-50m.json');
fs.copyFileSync(topoFile, path.join(geo, 'source', 'countries-50m.json'));
const topo = JSON.parse(fs.readFileSync(topoFile, 'utf8'));
const [sx, sy] = topo.transform.scale;
const [tx, ty] = topo.transform.translate;
const arcs = topo.arcs.map((arc) => {
  let x = 0, y = 0;
  return arc.map(([dx, dy]) => { x += dx; y += dy; return [x * sx + tx, y * sy + ty]; });
});
function ring(indexes) {
  const out = [];
  for (const i of indexes) {
    const a = i >= 0 ? arcs[i] : arcs[~i].slice().reverse();
    out.push(...(out.length ? a.slice(1) : a));
  }
  return out;
}
const byNeName = new Map();
for (const g of topo.objects.countries.geometries) {
  const polys = g.type === 'Polygon' ? [g.arcs] : g.type === 'MultiPolygon' ? g.arcs : [];
  byNeName.set(g.properties.name, polys.map((p) => p.map(ring)));
}

const project = ([lon, lat]) => [W * (lon + 180) / 360,
  W / 2 - (W / (2 * Math.PI)) * Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360)) + 1];
const unproject = ([x, y]) => [360 * x / W - 180,
  (2 * Math.atan(Math.exp((-2 * Math.PI * ((y - 1) - W / 2)) / W)) - Math.PI / 2) * 180 / Math.PI];
function area(r) {
  let a = 0;
  for (let i = 0, j = r.length - 1; i < r.length; j = i++) a += (r[j][0] - r[i][0]) * (r[j][1] + r[i][1]);
  return Math.abs(a / 2);
}

// Longitudes made continuous along a ring, so that an outline crossing the 180th meridian (Fiji,
// Russia) stays one piece; the result is wrapped back into -180..180.
function unwrap(r) {
  const out = [];
  for (const [lon, lat] of r) {
    let x = lon;
    if (out.length) {
      const prev = out[out.length - 1][0];
      while (x - prev > 180) x -= 360;
      while (x - prev < -180) x += 360;
    }
    out.push([x, lat]);
  }
  return out;
}

// Reference positions: the pole of inaccessibility of the main polygon, in map space.
const countries = [];
for (const s of records) {
  const polys = s.ne.flatMap((n) => {
    if (!byNeName.has(n)) throw new Error(`shapes.tsv: ${s.name}: no outline named "${n}"`);
    return byNeName.get(n);
  }).map((p) => p.map((r) => unwrap(r).map(project)));
  const main = polys.reduce((best, p) => (area(p[0]) > area(best[0]) ? p : best));
  const p = polylabel(main, 0.05);
  let [lon, lat] = unproject(p);
  lon = ((lon + 540) % 360) - 180;
  countries.push({ name: s.name, position: `[${lon.toFixed(4)},${lat.toFixed(4)}]`, difficulty: s.difficulty });
}
countries.sort((a, b) => (a.name < b.name ? -1 : 1));
writeJson(path.join(geo, 'data', 'countries.json'), { countries });

// Country names.
for (const l of LANGS.slice(1)) countriesLib.registerLocale(require(`i18n-iso-countries/langs/${l}.json`));
const overrides = JSON.parse(fs.readFileSync(path.join(geo, 'source', 'name_overrides.json'), 'utf8'));
for (const lang of LANGS) {
  const table = records.map((s) => {
    let text = lang === 'en' ? s.en : overrides[lang]?.[s.name] ?? countriesLib.getName(s.iso, lang);
    if (!text) throw new Error(`no ${lang} name for ${s.name} (${s.iso})`);
    return [s.name.toUpperCase(), text];
  });
  writeJson(path.join(i18n, `countries.${lang}.json`), sortedObject(table));
}

// Flags, named after their country.
const flagDir = path.join(geo, 'flags');
fs.mkdirSync(flagDir, { recursive: true });
for (const f of fs.readdirSync(flagDir)) if (f.endsWith('.svg')) fs.unlinkSync(path.join(flagDir, f));
for (const s of records) {
  fs.copyFileSync(path.join(modules, 'flag-icons', 'flags', '4x3', `${s.iso.toLowerCase()}.svg`),
    path.join(flagDir, `${s.name}.svg`));
}
fs.copyFileSync(path.join(modules, 'flag-icons', 'LICENSE'), path.join(flagDir, 'LICENSE'));

// Capitals: authored in capitals.tsv, one row per capital.
const capitalsFile = path.join(geo, 'source', 'capitals.tsv');
if (fs.existsSync(capitalsFile)) {
  const rows = readTsv(capitalsFile);
  const names = Object.fromEntries(LANGS.map((l) => [l, []]));
  const capitals = rows.map(([name, country, lon, lat, ...texts]) => {
    if (texts.length !== LANGS.length) throw new Error(`capitals.tsv: ${name}: expected ${LANGS.length} names`);
    LANGS.forEach((l, i) => names[l].push([name.toUpperCase(), texts[i]]));
    return { position: `[${Number(lon)},${Number(lat)}]`, type: 'CITY', name, country };
  });
  capitals.sort((a, b) => (a.country < b.country ? -1 : a.country > b.country ? 1 : 0));
  writeJson(path.join(geo, 'data', 'capitals.json'), { positionnable: capitals });
  for (const l of LANGS) writeJson(path.join(i18n, `capitals.${l}.json`), sortedObject(names[l]));
}
console.log(`${records.length} countries, ${shapes.length} shapes`);
