#!/usr/bin/env node
// Draws data/worldmap.png, the 500 x 300 map of the station chooser.
//
// Geometry the chooser relies on: equirectangular, north up, 1.4 pixels per
// degree, latitude 0 on row 149 and longitude 0 on column 250.  A press on
// pixel (x, y) stands for longitude (x - 250) / 1.4 and latitude
// (149 - y) / 1.4, so that position has to lie inside pixel (x, y): the
// projection puts it at the pixel's centre (x + 0.5, y + 0.5).
//
// Source: Natural Earth 1:110m admin-0 countries (public domain) as TopoJSON
// from npm world-atlas 2.0.2 (ISC), projected with d3-geo 3.1.2 and
// topojson-client 3.1.0 (ISC), rendered with rsvg-convert without
// anti-aliasing so the map holds exactly three colours.
//
//   cd tools && npm ci && node make_worldmap.js          (writes ../data/worldmap.png)
//   node make_worldmap.js --keep-svg FILE                (also keeps the SVG)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const topojson = require('topojson-client');

const WIDTH = 500;
const HEIGHT = 300;
const PX_PER_DEGREE = 1.4;
const COLUMN_OF_LON0 = 250;
const ROW_OF_LAT0 = 149;
const SEA = '#add8e6';
const LAND = '#ffffff';
const LINE = '#000000';

const OUT = path.join(__dirname, '..', 'data', 'worldmap.png');

async function main() {
  // d3-geo is published as an ES module only.
  const d3 = await import('d3-geo');
  const world = JSON.parse(fs.readFileSync(
    path.join(__dirname, 'node_modules', 'world-atlas', 'countries-110m.json'), 'utf8'));

  const projection = d3.geoEquirectangular()
    .scale(PX_PER_DEGREE * 180 / Math.PI)
    .translate([COLUMN_OF_LON0 + 0.5, ROW_OF_LAT0 + 0.5]);
  // Two decimals are plenty at this size and keep the SVG small and stable.
  const draw = d3.geoPath(projection).digits(2);

  const land = topojson.feature(world, world.objects.land);
  const coasts = topojson.mesh(world, world.objects.countries, (a, b) => a === b);
  const borders = topojson.mesh(world, world.objects.countries, (a, b) => a !== b);

  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" ` +
    `viewBox="0 0 ${WIDTH} ${HEIGHT}" shape-rendering="crispEdges">\n` +
    `<rect width="${WIDTH}" height="${HEIGHT}" fill="${SEA}"/>\n` +
    `<path fill="${LAND}" d="${draw(land)}"/>\n` +
    `<path fill="none" stroke="${LINE}" stroke-width="1" d="${draw(coasts)}"/>\n` +
    `<path fill="none" stroke="${LINE}" stroke-width="1" d="${draw(borders)}"/>\n` +
    `</svg>\n`;

  const keepAt = process.argv.indexOf('--keep-svg');
  const svgFile = keepAt > 0 ? path.resolve(process.argv[keepAt + 1])
                             : path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'worldmap-')), 'worldmap.svg');
  fs.writeFileSync(svgFile, svg);
  execFileSync('rsvg-convert', ['-w', String(WIDTH), '-h', String(HEIGHT), svgFile, '-o', OUT]);
  if (keepAt < 0) fs.rmSync(path.dirname(svgFile), { recursive: true, force: true });

  const [bx, by] = projection([-100.8, 46.8]);
  console.log(`wrote ${OUT}; Bismarck (46.8N, 100.8W) falls at (${bx.toFixed(2)}, ${by.toFixed(2)})`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
