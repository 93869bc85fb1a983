// A long-lived real SQLCipher 4 standing for the budgeting application while our side
// runs, so a test decides the interleaving. The key comes from PEER_KEY.
//   node sqlcipher_peer_session.js <db>
// Reads one command per line on standard input and answers each with one line:
//   open                 opens the file (WAL, no automatic checkpoint)   -> ok
//   create <rows>        makes the anggaran and item tables with rows     -> ok
//   insert <rows>        adds rows after the largest id, one transaction  -> ok
//   query <sql>          runs sql                                         -> JSON rows
//   close                closes the connection (checkpoints the WAL)      -> ok
//   crash                dies at once, without closing (no answer)
// Every failure answers "ERROR: <engine text>".
'use strict';
const readline = require('readline');
const sqlcipher = require('@journeyapps/sqlcipher');

const file = process.argv[2];
const key = process.env.PEER_KEY || '';
let db = null;

const reply = (text) => process.stdout.write(text + '\n');
const done = (err, text) => reply(err ? 'ERROR: ' + err.message : text);

function insertRows(from, count, then) {
  db.serialize(() => {
    db.run('BEGIN');
    const stmt = db.prepare('INSERT INTO item (id, name, amount, note) VALUES (?, ?, ?, ?)');
    for (let i = from; i < from + count; i++)
      stmt.run(i, 'item ' + i, i * 1.5, 'x'.repeat(200) + i);
    stmt.finalize();
    db.run('COMMIT', (err) => {
      if (err)
        db.run('ROLLBACK', () => then(err));
      else
        then(null);
    });
  });
}

const commands = {
  open(_, then) {
    db = new sqlcipher.Database(file, (err) => {
      if (err)
        return then(err);
      db.serialize(() => {
        db.run("PRAGMA key = '" + key.replace(/'/g, "''") + "'");
        db.run('PRAGMA wal_autocheckpoint = 0');
        db.get('PRAGMA journal_mode = WAL', (e) => then(e, 'ok'));
      });
    });
  },
  create(rows, then) {
    db.serialize(() => {
      db.run('CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER)');
      db.run("INSERT INTO anggaran VALUES ('B17', 2024), ('B18', NULL)");
      db.run('CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(10), amount REAL, note TEXT)',
             (err) => err ? then(err) : insertRows(1, Number(rows), (e) => then(e, 'ok')));
    });
  },
  insert(rows, then) {
    db.get('SELECT ifnull(max(id), 0) AS m FROM item', (err, row) => {
      if (err)
        return then(err);
      insertRows(row.m + 1, Number(rows), (e) => then(e, 'ok'));
    });
  },
  query(sql, then) {
    db.all(sql, (err, rows) => then(err, JSON.stringify((rows || []).map((r) => Object.values(r)))));
  },
  close(_, then) {
    db.close((err) => { db = null; then(err, 'ok'); });
  },
  crash() {
    process.kill(process.pid, 'SIGKILL');
  },
};

// One command at a time, in the order they arrive.
let queue = Promise.resolve();
readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const space = line.indexOf(' ');
  const name = space < 0 ? line : line.slice(0, space);
  const argument = space < 0 ? '' : line.slice(space + 1);
  queue = queue.then(() => new Promise((resolve) => {
    const command = commands[name];
    if (!command) {
      reply('ERROR: unknown command ' + name);
      return resolve();
    }
    try {
      command(argument, (err, text) => { done(err, text); resolve(); });
    } catch (err) {
      done(err);
      resolve();
    }
  }));
});
