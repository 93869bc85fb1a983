// A long-lived real SQLCipher 4 standing for the budgeting application while our side
// runs, so a test decides the interleaving. The key comes from PEER_KEY.
//   node sqlcipher_peer_session.js <db>
// Reads one command per line on standard input and answers each with one line:
//   open [<busy ms>]     opens the file (WAL, no automatic checkpoint),
//                        waiting up to <busy ms> for a lock (default 0)  -> ok
//   create <rows>        makes the anggaran and item tables with rows     -> ok
//   insert <rows>        adds rows after the largest id, one transaction  -> ok
//   query <sql>          runs sql                                         -> JSON rows
//   begin read           starts a transaction and reads in it             -> ok
//   begin write <rows>   starts a transaction and adds rows, uncommitted  -> ok
//   close-after <ms>     answers at once; <ms> later commits what is open and closes;
//                        the next command waits until then                -> ok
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

function addRows(from, count, then) {
  const stmt = db.prepare('INSERT INTO item (id, name, amount, note) VALUES (?, ?, ?, ?)');
  for (let i = from; i < from + count; i++)
    stmt.run(i, 'item ' + i, i * 1.5, 'x'.repeat(200) + i);
  stmt.finalize(then);
}

function nextId(then) {
  db.get('SELECT ifnull(max(id), 0) AS m FROM item', (err, row) => then(err, err ? 0 : row.m + 1));
}

function insertRows(from, count, then) {
  db.serialize(() => {
    db.run('BEGIN');
    addRows(from, count);
    db.run('COMMIT', (err) => {
      if (err)
        db.run('ROLLBACK', () => then(err));
      else
        then(null);
    });
  });
}

const commands = {
  open(busyMs, then) {
    db = new sqlcipher.Database(file, (err) => {
      if (err)
        return then(err);
      db.serialize(() => {
        db.run('PRAGMA busy_timeout = ' + Number(busyMs || 0));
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
    nextId((err, from) => err ? then(err) : insertRows(from, Number(rows), (e) => then(e, 'ok')));
  },
  begin(argument, then) {
    const [kind, rows] = argument.split(' ');
    db.run(kind === 'write' ? 'BEGIN IMMEDIATE' : 'BEGIN', (err) => {
      if (err)
        return then(err);
      if (kind !== 'write')
        return db.get('SELECT count(*) FROM item', (e) => then(e, 'ok'));
      nextId((e, from) => e ? then(e) : addRows(from, Number(rows), (e2) => then(e2, 'ok')));
    });
  },
  query(sql, then) {
    db.all(sql, (err, rows) => then(err, JSON.stringify((rows || []).map((r) => Object.values(r)))));
  },
  close(_, then) {
    db.close((err) => { db = null; then(err, 'ok'); });
  },
  'close-after'(ms, then, finished) {
    reply('ok');
    setTimeout(() => {
      const close = () => db.close(() => { db = null; finished(); });
      db.exec('COMMIT', close);  // fails harmlessly when no transaction is open
    }, Number(ms));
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
      command(argument, (err, text) => { done(err, text); resolve(); }, resolve);
    } catch (err) {
      done(err);
      resolve();
    }
  }));
});
