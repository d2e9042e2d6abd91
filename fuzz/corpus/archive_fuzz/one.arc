Korvel V3.9.17
Archive File V1.0

author: root
creation date: 12/17/2026, 12:01
system: [unknown]


Archive File Type = "Seed"
Number of Files in Archive = 1
Checksum = "b85fa3be4d795b68e9e1a19f2aba26f0"


----------------------------------------------------------------------------------------
Number of File = 1
Archive Filename = "a.txt"
File Size = 6
alpha

----------------------------------------------------------------------------------------
