SELECT nama, nip, jabatan FROM pejabat
WHERE id_skpd = (SELECT id_skpd FROM anggaran WHERE id_anggaran = :id_anggaran)
