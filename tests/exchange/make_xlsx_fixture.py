#!/usr/bin/python3
"""Writes data/kody-openpyxl.xlsx, a codes sheet as another program makes it.

The file is kept in the repository, so the tests need no Python; run this
(Debian package python3-openpyxl) only to change it.

What it holds, for the reader's tests:
- the first sheet "Kody" (a second sheet follows and must be ignored);
- headers typed differently from the program's titles;
- the prices as text cells, written as people write them;
- an empty row 4;
- in row 6 a formula that openpyxl stores without its computed value.
"""
import os

from openpyxl import Workbook

book = Workbook()
sheet = book.active
sheet.title = "Kody"
sheet.append(["numer", "NAZWA", "Grupa", "cena", "Rodzaj ceny", "Kod kreskowy"])
sheet.append([1, "Chleb żytni", 1, "3,49", "Program.", "5900000000017"])
sheet.append([2, "Bułka", 1, "1 234,56 zł", "Wprowadz.", None])
sheet.append([])
sheet.append([3, "Masło ekstra", 2, "0.01", "P", None])
sheet.append([4, "Jogurt", 2, "=D2*2", "Program.", None])
sheet["D3"].number_format = "@"
other = book.create_sheet("Inne")
other.append(["Numer", "Nazwa"])
other.append([99, "nie stąd"])

here = os.path.dirname(os.path.abspath(__file__))
book.save(os.path.join(here, "data", "kody-openpyxl.xlsx"))
