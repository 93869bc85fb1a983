SELECT r.kode_rekening, k.nama_rekening, r.kode_komponen, r.uraian, r.volume, r.satuan,
       r.harga, r.volume * r.harga AS jumlah
FROM rincian r JOIN rekening k ON k.kode_rekening = r.kode_rekening
WHERE r.id_anggaran = :id_anggaran
ORDER BY r.kode_rekening, r.id_rincian
