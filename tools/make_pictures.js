#!/usr/bin/env node
// Renders the thirty 85 x 77 sky and weather pictures into data/Graphics/, each
// also at 170 x 154 as name@2x.jpg for screens scaled by 2.
//
// Source: the static "fill" design of Meteocons (npm @bybas/weather-icons 2.0.0,
// MIT, (c) Bas Milius).  Each picture is an SVG of our own: a background plus
// one or more icon layers taken from those files; pictures the icon set has no
// design for are composed from parts of other icons.  rsvg-convert renders the
// SVG, ImageMagick writes the JPEG.
//
//   cd tools && npm ci && node make_pictures.js          (writes ../data/Graphics)
//   node make_pictures.js --keep-svg DIR                 (also keeps the SVGs)
//
// Needs: rsvg-convert (librsvg2-bin) and /usr/bin/convert (imagemagick).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const ICONS = path.join(__dirname, 'node_modules', '@bybas', 'weather-icons', 'design', 'fill', 'export');
const OUT = path.join(__dirname, '..', 'data', 'Graphics');
// "convert" early on PATH may be a different program; use ImageMagick's own.
const CONVERT = fs.existsSync('/usr/bin/convert') ? '/usr/bin/convert' : 'convert';

const W = 85;
const H = 77;
const JPEG_QUALITY = '90';

// Backgrounds: a bright daytime blue, a dark night blue (with stars where the
// sky is not overcast) and a neutral storm grey for the weather pictures, so the
// three kinds read differently at a glance.
const BACKGROUNDS = {
  day: { top: '#2f6fc4', bottom: '#7fb3ea' },
  night: { top: '#0b1533', bottom: '#22396e' },
  weather: { top: '#4f5f73', bottom: '#7d8ca0' },
};

// The part of the 64 x 64 icon canvas that fills the picture; both keep the
// 85:77 shape.  Sky icons need the whole sun with its rays; weather icons are
// drawn a little larger so that drops and pellets stay readable.
const VIEW_SKY = '2.2 6.5 59.6 54';
const VIEW_WEATHER = '5.8 12.2 52.4 47.5';

// --- reading the icons ---------------------------------------------------

function readIcon(name) {
  const text = fs.readFileSync(path.join(ICONS, `wi_${name}.svg`), 'utf8');
  const defsMatch = text.match(/<defs>([\s\S]*?)<\/defs>/);
  const defs = defsMatch ? defsMatch[1] : '';
  const body = text.slice(defsMatch ? defsMatch.index + defsMatch[0].length : text.indexOf('>') + 1,
                          text.lastIndexOf('</svg>'));
  if (/<g[\s>]/.test(body)) throw new Error(`wi_${name}.svg has groups; this script expects flat shapes`);
  const elements = body.match(/<(path|line|circle|polygon|polyline|rect|ellipse)\b[^>]*\/>/g) || [];
  if (elements.length === 0) throw new Error(`wi_${name}.svg: no shapes found`);
  return { defs, elements };
}

// The two cloud outlines the icon set uses (front cloud, small back cloud).
const isCloud = (el) => /d="M46\.5,31\.5|d="M34\.23,33\.45/.test(el);
const isBolt = (el) => el.startsWith('<polygon') && el.includes('30 36 26 48');
const isPellet = (el) => el.startsWith('<path') && /A1\.5,1\.5/.test(el);

// Gives every id of a layer its own prefix, so layers from different files
// cannot collide (all files call their first gradient "a").
function prefixIds(markup, prefix) {
  return markup
    .replace(/\bid="([^"]+)"/g, `id="${prefix}$1"`)
    .replace(/url\(#([^)]+)\)/g, `url(#${prefix}$1)`)
    .replace(/xlink:href="#([^"]+)"/g, `xlink:href="#${prefix}$1"`);
}

function recolor(markup, colours) {
  let out = markup;
  for (const [from, to] of Object.entries(colours || {})) {
    out = out.split(`stop-color="${from}"`).join(`stop-color="${to}"`);
  }
  return out;
}

// layer: { icon, keep(el) -> bool, transform, colours }
function renderLayer(layer, index) {
  const icon = readIcon(layer.icon);
  const keep = layer.keep || (() => true);
  const prefix = `l${index}`;
  const defs = prefixIds(recolor(icon.defs, layer.colours), prefix);
  const shapes = prefixIds(icon.elements.filter(keep).join('\n'), prefix);
  const body = layer.transform ? `<g transform="${layer.transform}">\n${shapes}\n</g>` : shapes;
  return { defs, body };
}

// --- backgrounds ------------------------------------------------------

// Small four-pointed twinkles, in icon coordinates, placed where the icons
// leave sky free (drawn first, so an icon covers any that it meets).
const STARS = [
  [9, 13, 1.3], [55, 11, 1.6], [47, 18, 0.9], [58, 27, 1.0],
  [7, 42, 1.0], [54, 53, 1.2], [12, 57, 0.8], [38, 9, 0.8],
];

function star([x, y, r]) {
  const s = r * 0.35;
  return `<path d="M${x},${y - 2 * r} L${x + s},${y - s} L${x + 2 * r},${y} L${x + s},${y + s} ` +
         `L${x},${y + 2 * r} L${x - s},${y + s} L${x - 2 * r},${y} L${x - s},${y - s} Z" fill="#fff6c8"/>`;
}

function background(kind) {
  const bg = BACKGROUNDS[kind];
  return {
    defs: `<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">` +
          `<stop offset="0" stop-color="${bg.top}"/><stop offset="1" stop-color="${bg.bottom}"/></linearGradient>`,
    body: `<rect width="${W}" height="${H}" fill="url(#bg)"/>`,
  };
}

// --- the pictures -----------------------------------------------------

const smallCloud = { icon: 'cloudy', transform: 'translate(26 24) scale(0.6)' };
const bolt = { icon: 'thunderstorms', keep: isBolt };
const ICY = { '#4286ee': '#e2f6ff', '#0950bc': '#7fd0ee', '#86c3db': '#e2f6ff', '#5eafcf': '#7fd0ee' };

// In the icon set the drops, flakes and pellets hang half inside the cloud and
// are only a few pixels long at this size.  The weather pictures draw them a
// little larger and just below the cloud, with the lightning bolt on top.
const FALLING = 'translate(31 51) scale(1.45) translate(-31 -45)';
const isFalling = (el) => !isCloud(el) && !isBolt(el);

function precipitation(icon, colours) {
  const layers = [
    { icon, keep: isCloud },
    { icon, keep: isFalling, transform: FALLING, colours },
  ];
  if (readIcon(icon).elements.some(isBolt)) layers.push(bolt);
  return layers;
}

// Hail pellets set between the rain drops of the same row.
const pelletsAmongDrops = { icon: 'hail', keep: isPellet, transform: `${FALLING} translate(3.5 1.5)` };

// Fog and haze bands sit lower than the picture's frame: lift them a little.
function bandsUnderCloud(icon) {
  return [{ icon, keep: isCloud }, { icon, keep: (el) => !isCloud(el), transform: 'translate(0 -3)' }];
}

const SKY = [
  ['85x77_blueback-clear-night.jpg', 'night', true, [{ icon: 'clear-night' }]],
  ['85x77_blueback-clear.jpg', 'day', false, [{ icon: 'clear-day' }]],
  ['85x77_blueback-fair-night.jpg', 'night', true, [{ icon: 'clear-night' }, smallCloud]],
  ['85x77_blueback-fair.jpg', 'day', false, [{ icon: 'clear-day' }, smallCloud]],
  ['85x77_blueback-pcldy-night.jpg', 'night', true, [{ icon: 'partly-cloudy-night' }]],
  ['85x77_blueback-pcldy.jpg', 'day', false, [{ icon: 'partly-cloudy-day' }]],
  ['85x77_blueback-mcldy-night.jpg', 'night', true, [{ icon: 'overcast-night' }]],
  ['85x77_blueback-mcldy.jpg', 'day', false, [{ icon: 'overcast-day' }]],
  // Overcast hides sun, moon and stars alike: only the sky behind tells the time.
  ['85x77_blueback-cldy-night.jpg', 'night', false, [{ icon: 'overcast' }]],
  ['85x77_blueback-cldy.jpg', 'day', false, [{ icon: 'overcast' }]],
];

const WEATHER = [
  ['BLSADU', [{ icon: 'dust-wind' }]],
  ['BR', [{ icon: 'mist' }]],
  ['DZ', precipitation('drizzle')],
  ['FC', [{ icon: 'tornado' }]],
  ['FG', bandsUnderCloud('fog')],
  ['FZDZ', precipitation('drizzle', ICY)],
  ['FZRA', precipitation('rain', ICY)],
  ['GR', precipitation('hail')],
  ['GRRA', [...precipitation('rain'), pelletsAmongDrops]],
  ['HZ', bandsUnderCloud('haze')],
  ['RA', precipitation('rain')],
  ['RASN', precipitation('sleet')],
  ['SN', precipitation('snow')],
  ['TS', [{ icon: 'thunderstorms' }]],
  ['TSGR', [...precipitation('hail'), bolt]],
  ['TSGRRA', [...precipitation('rain'), pelletsAmongDrops, bolt]],
  ['TSRA', precipitation('thunderstorms-rain')],
  ['TSRASN', [...precipitation('sleet'), bolt]],
  ['TSSN', precipitation('thunderstorms-snow')],
  ['NOWX', []],
];

function pictureSvg(kind, stars, layers, viewBox) {
  const bg = background(kind);
  const rendered = layers.map((layer, i) => renderLayer(layer, i));
  const starMarkup = stars ? STARS.map(star).join('\n') : '';
  return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ` +
    `width="${W}" height="${H}" viewBox="0 0 ${W} ${H}">\n` +
    `<defs>${bg.defs}</defs>\n${bg.body}\n` +
    `<svg width="${W}" height="${H}" viewBox="${viewBox}">\n` +
    `<defs>${rendered.map((r) => r.defs).join('\n')}</defs>\n` +
    `${starMarkup}\n${rendered.map((r) => r.body).join('\n')}\n</svg>\n</svg>\n`;
}

// Each picture is written twice from the same SVG: at its size and, as name@2x.jpg,
// at twice its size for screens with a scale factor of 2.
const SCALES = [1, 2];

function render(svg, outFile, work) {
  const base = path.basename(outFile, '.jpg');
  const svgFile = path.join(work, `${base}.svg`);
  fs.writeFileSync(svgFile, svg);
  for (const scale of SCALES) {
    const suffix = scale === 1 ? '' : `@${scale}x`;
    const pngFile = path.join(work, `${base}${suffix}.png`);
    const jpgFile = path.join(path.dirname(outFile), `${base}${suffix}.jpg`);
    execFileSync('rsvg-convert', ['-w', String(W * scale), '-h', String(H * scale), svgFile,
      '-o', pngFile]);
    // 4:4:4 keeps the thin coloured marks (drops, bolt) crisp at this size;
    // -strip leaves out metadata so that reruns give identical files.
    execFileSync(CONVERT, [pngFile, '-background', BACKGROUNDS.day.top, '-flatten', '-strip',
      '-sampling-factor', '1x1', '-quality', JPEG_QUALITY, jpgFile]);
  }
}

function main() {
  const keepAt = process.argv.indexOf('--keep-svg');
  const work = keepAt > 0 ? path.resolve(process.argv[keepAt + 1])
                          : fs.mkdtempSync(path.join(os.tmpdir(), 'skypics-'));
  fs.mkdirSync(work, { recursive: true });
  fs.mkdirSync(OUT, { recursive: true });
  for (const [file, kind, stars, layers] of SKY) {
    render(pictureSvg(kind, stars, layers, VIEW_SKY), path.join(OUT, file), work);
  }
  for (const [key, layers] of WEATHER) {
    render(pictureSvg('weather', false, layers, VIEW_WEATHER), path.join(OUT, `${key}.jpg`), work);
  }
  if (keepAt < 0) fs.rmSync(work, { recursive: true, force: true });
  console.log(`wrote ${SKY.length + WEATHER.length} pictures (and their @2x) to ${OUT}`);
}

main();
