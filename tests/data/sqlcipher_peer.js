// Drives the real SQLCipher 4 for the data tests. The key comes from PEER_KEY.
//   node sqlcipher_peer.js create <db> <rows> <delete|wal|hot-wal>
//   node sqlcipher_peer.js insert <db> <rows>        (adds rows, leaves a hot WAL)
//   node sqlcipher_peer.js query <db> <sql>          (one JSON array per row)
//   node sqlcipher_peer.js journal <db>              (prints the journal mode)
//   node sqlcipher_peer.js crash-journal <db> <rows> (dies inside a transaction whose
//                                                     pages already reached the file)
'use strict';
const sqlcipher = require('@journeyapps/sqlcipher');

const [command, file, arg, mode] = process.argv.slice(2);
const key = process.env.PEER_KEY || '';

function fail(err) {
  console.log('ERROR: ' + err.message);
  process.exit(2);
}

function open(then) {
  const db = new sqlcipher.Database(file, (err) => { if (err) fail(err); });
  db.serialize(() => {
    db.run("PRAGMA key = '" + key.replace(/'/g, "''") + "'");
    then(db);
  });
}

function insertRows(db, from, count) {
  db.run('BEGIN');
  const stmt = db.prepare('INSERT INTO item (id, name, amount, note) VALUES (?, ?, ?, ?)');
  for (let i = from; i < from + count; i++)
    stmt.run(i, 'item ' + i, i * 1.5, 'x'.repeat(200) + i);
  stmt.finalize();
  db.run('COMMIT', (err) => { if (err) fail(err); });
}

function leaveHot(db) {
  // Leave without closing: the WAL keeps the committed rows.
  db.get('SELECT count(*) AS n FROM item', (err) => { if (err) fail(err); process.exit(0); });
}

if (command === 'create') {
  const rows = Number(arg);
  open((db) => {
    if (mode !== 'delete') {
      db.run('PRAGMA journal_mode = WAL');
      db.run('PRAGMA wal_autocheckpoint = 0');
    }
    db.run('CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER)');
    db.run("INSERT INTO anggaran VALUES ('B17', 2024), ('B18', NULL)");
    db.run('CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(10), amount REAL, note TEXT)');
    insertRows(db, 1, rows);
    if (mode === 'hot-wal')
      leaveHot(db);
    else
      db.close((err) => { if (err) fail(err); });
  });
} else if (command === 'insert') {
  open((db) => {
    db.run('PRAGMA wal_autocheckpoint = 0');
    db.get('SELECT max(id) AS m FROM item', (err, row) => {
      if (err) fail(err);
      db.serialize(() => {
        insertRows(db, row.m + 1, Number(arg));
        leaveHot(db);
      });
    });
  });
} else if (command === 'query') {
  open((db) => {
    db.all(arg, (err, rows) => {
      if (err) fail(err);
      for (const row of rows) console.log(JSON.stringify(Object.values(row)));
      db.close();
    });
  });
} else if (command === 'journal') {
  open((db) => {
    db.get('PRAGMA journal_mode', (err, row) => {
      if (err) fail(err);
      console.log(row.journal_mode);
      db.close();
    });
  });
} else if (command === 'crash-journal') {
  open((db) => {
    db.run('PRAGMA journal_mode = DELETE');
    db.run('PRAGMA cache_size = 5');
    db.get('SELECT max(id) AS m FROM item', (err, row) => {
      if (err) fail(err);
      db.serialize(() => {
        db.run('BEGIN');
        db.run('UPDATE item SET note = upper(note)');
        const stmt = db.prepare('INSERT INTO item (id, name, amount, note) VALUES (?, ?, ?, ?)');
        for (let i = row.m + 1; i <= row.m + Number(arg); i++)
          stmt.run(i, 'item ' + i, i * 1.5, 'y'.repeat(200));
        stmt.finalize(() => process.exit(0));
      });
    });
  });
} else {
  console.log('usage: create|insert|query|journal');
  process.exit(1);
}
