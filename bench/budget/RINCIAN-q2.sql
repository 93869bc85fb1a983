SELECT s.nama_skpd, s.alamat FROM skpd s JOIN anggaran a ON a.id_skpd = s.id_skpd
WHERE a.id_anggaran = :id_anggaran
