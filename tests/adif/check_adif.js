// Reads tamrod's ADIF export with an independent parser (adif-parser-ts)
// and checks it against the log it was made from: every contact of the log
// is a record with the right fields, the header names the program, and the
// file is UTF-8 with no byte of CP866 left in it.
// Usage: node check_adif.js LOG ADIF VERSION
'use strict';
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');

const [logPath, adifPath, version] = process.argv.slice(2);
const problems = [];
const expect = (what, got, want) => {
  if (got !== want) problems.push(`${what}: ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
};

// The log: QSO lines split at blanks, as a reader of Cabrillo would.
const log = fs.readFileSync(logPath, 'latin1').split(/\r?\n/);
const header = (key) => {
  const line = log.find((l) => l.startsWith(key));
  return line === undefined ? '' : line.slice(key.length).trim();
};
const contacts = log
  .filter((l) => l.startsWith('QSO:'))
  .map((l) => {
    const [, freq, mode, date, time, mycall, sent, call, rcvd] = l.split(/\s+/);
    return { freq, mode, date, time, mycall, sent, call, rcvd };
  });

const bandTexts = { 1810: '160m', 3500: '80m', 7000: '40m', 14000: '20m', 21000: '15m', 28000: '10m' };
const bandEdges = [
  [1800, 2000, '160m'], [3500, 4000, '80m'], [7000, 7300, '40m'],
  [14000, 14350, '20m'], [21000, 21450, '15m'], [28000, 29700, '10m'],
];
const locator = (exchange) => {
  const m = /^[0-9]*([A-R]{2}[0-9]{2})/.exec(exchange || '');
  return m ? m[1] : undefined;
};

// The export: strict UTF-8, the title in it, nothing of CP866.
const bytes = fs.readFileSync(adifPath);
let text;
try {
  text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
} catch (e) {
  problems.push('not UTF-8: ' + e.message);
  text = bytes.toString('latin1');
}
if (!text.includes('ТАМРОД')) problems.push('the contest title is not in the header in UTF-8');
if (/[\u0080-\u00ff]/.test(text)) problems.push('bytes of CP866 left in the file');

const adif = AdifParser.parseAdi(text);
expect('ADIF_VER', adif.header && adif.header.adif_ver, '3.1.4');
expect('PROGRAMID', adif.header && adif.header.programid, 'tamrod');
expect('PROGRAMVERSION', adif.header && adif.header.programversion, version);
if (!/^\d{8} \d{6}$/.test((adif.header && adif.header.created_timestamp) || ''))
  problems.push('CREATED_TIMESTAMP ' + JSON.stringify(adif.header && adif.header.created_timestamp));

const records = adif.records || [];
expect('records', records.length, contacts.length);
const op1 = header('OP1:');
const operator = /^[A-Z0-9/]*[0-9][A-Z0-9/]*$/.test(op1) && /[A-Z]/.test(op1) ? op1 : undefined;
contacts.forEach((c, i) => {
  const r = records[i] || {};
  const at = `contact ${i + 1} (${c.call})`;
  expect(`${at} CALL`, r.call, c.call);
  expect(`${at} QSO_DATE`, r.qso_date, c.date.replace(/-/g, ''));
  expect(`${at} TIME_ON`, r.time_on, c.time);
  expect(`${at} MODE`, r.mode, c.mode === 'CW' ? 'CW' : 'SSB');
  const khz = Number(c.freq);
  const placeholder = bandTexts[c.freq] !== undefined || khz === 0;
  const edge = bandEdges.find(([lo, hi]) => khz >= lo && khz <= hi);
  expect(`${at} BAND`, r.band, bandTexts[c.freq] || (edge && edge[2]));
  if (placeholder) expect(`${at} FREQ`, r.freq, undefined);
  else expect(`${at} FREQ`, Number(r.freq), khz / 1000);
  expect(`${at} STX_STRING`, r.stx_string, c.sent);
  expect(`${at} SRX_STRING`, r.srx_string, c.rcvd);
  expect(`${at} GRIDSQUARE`, r.gridsquare, locator(c.rcvd));
  expect(`${at} MY_GRIDSQUARE`, r.my_gridsquare, locator(c.sent));
  expect(`${at} STATION_CALLSIGN`, r.station_callsign, c.mycall);
  expect(`${at} OPERATOR`, r.operator, operator || c.mycall);
  expect(`${at} CONTEST_ID`, r.contest_id, 'TAMROD');
});

if (problems.length) {
  console.log(problems.join('\n'));
  process.exit(1);
}
console.log(`${records.length} contacts checked`);
