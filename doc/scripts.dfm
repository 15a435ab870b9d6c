object Form1: TForm
  Caption = 'Scripts'
  ClientHeight = 252
  ClientWidth = 260
  Color = clBtnFace
  object Hebrew: TOrbel
    Left = 12
    Top = 8
    Width = 236
    Height = 20
    Caption = 'שלום עולם'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Arabic: TOrbel
    Left = 12
    Top = 32
    Width = 236
    Height = 20
    Caption = 'مرحبا بالعالم'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Thai: TOrbel
    Left = 12
    Top = 56
    Width = 236
    Height = 20
    Caption = 'สวัสดีครับ'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Mixed1: TOrbel
    Left = 12
    Top = 80
    Width = 236
    Height = 20
    Caption = 'Hello שלום world'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Mixed2: TOrbel
    Left = 12
    Top = 104
    Width = 236
    Height = 20
    Caption = 'שלום abc 123'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Mixed3: TOrbel
    Left = 12
    Top = 128
    Width = 236
    Height = 20
    Caption = 'עברית عربي (תשובה)'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Prefix: TOrbel
    Left = 12
    Top = 152
    Width = 236
    Height = 20
    Caption = '&File קוב&ץ'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Devanagari: TOrbel
    Left = 12
    Top = 176
    Width = 236
    Height = 20
    Caption = 'नमस्ते दुनिया'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Cjk: TOrbel
    Left = 12
    Top = 200
    Width = 236
    Height = 20
    Caption = '日本語 中文 한국어'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
  object Emoji: TOrbel
    Left = 12
    Top = 224
    Width = 236
    Height = 20
    Caption = 'Symbols ☺ ♫ ✈'
    Font.Height = -13
    Font.Name = 'Segoe UI'
  end
end
